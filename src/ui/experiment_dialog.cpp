/*
 * Builds a form from which an experiment plan is read, and keeps a run count and a time estimate
 * current while it is edited. The fields themselves hold the input: Check reads them again on each
 * change, shows refusals and enables the buttons, while Plan turns the same fields into a plan for
 * the caller. Take goes the other way and fills the fields from a plan. Both directions share one
 * index, in which the settings come first and the field switch last. The constructor creates the
 * widgets, connects them, measures the machine's speed and only then runs the first Check.
 */
#include "experiment_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QVBoxLayout>

#include "column_names.h"
#include "experiment_fields.h"
#include "guide_text.h"
#include "plate/stepping.h"
#include "script/parse.h"
#include "script/script_input.h"
#include "model/thread_count.h"
#include "language.h"

namespace {

// The field after the settings' fields.
constexpr std::size_t kCells = mp::kSettingCount;

// A default Variable carries no setting, and that is how the field switch is told from the
// settings; Take relies on the same rule when it maps a plan's variables back to fields.
mp::Variable VariableOf(std::size_t k) {
  return k == kCells ? mp::Variable{} : mp::Variable{mp::Settings()[k].id};
}

// A step's cost per agent on this machine, from a plate of 1,000 agents:
// enough for an estimate that says "about".
double MeasureSecondsPerAgentStep() {
  // Ten creations of 100 agents each make the 1,000 that the result is divided by, along with the
  // 5 steps. If the steps take 50,000 ns together, the result is 50,000 * 1e-9 / 5 / 1000 = 1e-8 s
  // per agent and step.
  mp::Plate plate(mp::Plate::Headless);
  for (int k = 0; k < 10; ++k) plate.CreatePoints();
  QElapsedTimer clock;
  clock.start();
  for (int k = 0; k < 5; ++k) mp::TakeIdleStep(plate);
  return clock.nsecsElapsed() * 1e-9 / 5 / 1000;
}

}  // namespace

// The order matters: Check writes to the summary and to both buttons, so these must exist before
// ConnectFields lets a change call it. The initial values are set before the connections and so
// trigger nothing, which is why Check is called once by hand, after the measurement its estimate
// needs.
ExperimentDialog::ExperimentDialog(QWidget* parent, const mp::Plate& plate) : QDialog(parent), plate_(plate) {
  setObjectName("ExperimentDialog");
  SetTitle(this, "Neues Experiment");
  CreateStartChoice();
  auto* form = new QFormLayout;
  AddStartRows(form);
  AddVariedRows(form);
  AddRunRows(form);
  summary = new QLabel(this);
  summary->setObjectName("experimentSummary");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(summary);
  layout->addWidget(CreateButtons());
  ConnectFields();
  secondsPerAgentStep_ = MeasureSecondsPerAgentStep();
  Check();
}

// Where the runs start: the plate as it is, a scenario, or a plan's state.
void ExperimentDialog::CreateStartChoice() {
  fromPlate = Worded(new QRadioButton(this), "wie die &Platte jetzt");
  fromScenario = Worded(new QRadioButton(this), "&Szenario:");
  fromPlanState = new QRadioButton(this);
  // Stays hidden until Take receives a plan with a start state; without one there is nothing this
  // choice could start from.
  fromPlanState->hide();
  startGroup_ = new QButtonGroup(this);
  for (QRadioButton* r : {fromPlate, fromScenario, fromPlanState}) startGroup_->addButton(r);
  fromPlate->setChecked(true);
  scenario = new QPlainTextEdit(this);
  // "dist-gelb $": where a varied value takes effect (after the creations).
  scenario->setPlaceholderText("create-pts\ncreate-pts\ndist-gelb $\nstep 100");
  // Tab moves on to the next field instead of being typed into the scenario, so the form can be
  // walked through by keyboard.
  scenario->setTabChangesFocus(true);
  scenario->setMaximumHeight(90);
  openScenario = Worded(new QPushButton(this), "Szenario öffnen…");
}

void ExperimentDialog::AddStartRows(QFormLayout* form) {
  form->addRow(Tr("Start:"), fromPlate);
  form->addRow(Tr(""), fromPlanState);
  form->addRow(Tr(""), fromScenario);
  form->addRow(Tr(""), scenario);
  form->addRow(Tr(""), openScenario);
}

// A field for each setting and the field switch: empty keeps it, a list or range varies it.
void ExperimentDialog::AddVariedRows(QFormLayout* form) {
  // The last pass is the field switch, which has no entry in Settings(); each access to that table
  // has to stay behind the test of cells.
  for (std::size_t k = 0; k < values.size(); ++k) {
    values[k] = new QLineEdit(this);
    const bool cells = k == kCells;
    const int now = cells ? int(plate_.FieldOn()) : plate_.Get(mp::Settings()[k].id).value;
    values[k]->setPlaceholderText(cells ? Tr("fest: %1").arg(now ? "an" : "aus") : Tr("fest: %1").arg(now));
    const mp::Setting range = cells ? mp::Setting{0, 1, 0, 1} : mp::Settings()[k].start;
    values[k]->setToolTip(cells ? Tr("leer: fest; „an, aus“: beide")
                                : Tr("leer: fest; eine Liste „10, 30, 50“ oder „10 bis 90, Schritt 10“ "
                                          "(von %1 bis %2)")
                                      .arg(range.min)
                                      .arg(range.max));
    refusals[k] = new QLabel(this);
    refusals[k]->setStyleSheet("color: #c00000");
    refusals[k]->hide();
    auto* label = new QLabel(this);
    if (cells) SetWords(label, "&Zellen markieren:");
    else SetWords(label, mp::Settings()[k].keyed);
    label->setBuddy(values[k]);
    form->addRow(label, values[k]);
    form->addRow(Tr(""), refusals[k]);
  }
}

// The seeds, steps a run, how often to measure and the runs at once.
void ExperimentDialog::AddRunRows(QFormLayout* form) {
  // The plate's own seed is the default, so an untouched dialog describes a single run.
  seeds = new QLineEdit(QString::number(plate_.Seed()), this);
  SetTip(seeds, "eine Liste „1, 5, 9“ oder „1 bis 10“ (0 bis 4294967295)");
  seedsRefusal = new QLabel(this);
  seedsRefusal->setStyleSheet("color: #c00000");
  seedsRefusal->hide();
  form->addRow(Tr("S&eeds:"), seeds);
  form->addRow(Tr(""), seedsRefusal);
  steps = new QSpinBox(this);
  steps->setRange(1, 1000000000);
  steps->setValue(1000);
  every = new QSpinBox(this);
  every->setRange(1, 1000000000);
  every->setValue(10);
  jobs = new QSpinBox(this);
  const int cores = mp::UsableCores();
  // More runs at once than cores may be chosen, up to four times as many, but the estimate in
  // Check counts no gain beyond the cores.
  jobs->setRange(1, 4 * cores);
  jobs->setValue(cores);
  form->addRow(Tr("Sc&hritte je Lauf:"), steps);
  form->addRow(Tr("&Messen alle … Schritte:"), every);
  form->addRow(Tr("&Läufe gleichzeitig:"), jobs);
}

QDialogButtonBox* ExperimentDialog::CreateButtons() {
  auto* buttons = new QDialogButtonBox(this);
  startButton = buttons->addButton(Tr("Starten"), QDialogButtonBox::AcceptRole);
  savePlanButton = buttons->addButton(Tr("Plan speichern…"), QDialogButtonBox::ActionRole);
  buttons->addButton(Tr("Abbrechen"), QDialogButtonBox::RejectRole);
  startButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return buttons;
}

void ExperimentDialog::ConnectFields() {
  connect(savePlanButton, &QPushButton::clicked, this, &ExperimentDialog::SavePlanAsked);
  connect(openScenario, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, Tr("Szenario öffnen"), QString(),
                                                      Tr("MovePlate-Szenario (*.mps);;Alle Dateien (*)"));
    std::string text;
    mp::Reason why;
    // Cancelling the file dialog gives an empty path and leaves scenario and start choice as they
    // were.
    if (path.isEmpty()) return;
    if (!mp::ReadScenarioFile(path.toStdString(), text, why)) {
      summary->setText(Tr("Szenario öffnen fehlgeschlagen: ") + LocalReason(why));
      return;
    }
    // Setting the text already selects the scenario start through the textChanged handler, but
    // only if the text is not empty; the explicit setChecked covers an empty file.
    scenario->setPlainText(QString::fromStdString(text));
    fromScenario->setChecked(true);
  });
  for (QLineEdit* field : values) connect(field, &QLineEdit::textChanged, this, &ExperimentDialog::Check);
  connect(seeds, &QLineEdit::textChanged, this, &ExperimentDialog::Check);
  for (QSpinBox* box : {steps, every, jobs}) connect(box, &QSpinBox::valueChanged, this, &ExperimentDialog::Check);
  connect(scenario, &QPlainTextEdit::textChanged, this, [this] {
    // Typing a scenario selects it as the start. Clearing the text leaves the choice alone, so
    // emptying the field does not jump back to the plate.
    if (!scenario->toPlainText().isEmpty()) fromScenario->setChecked(true);
    Check();
  });
  connect(startGroup_, &QButtonGroup::buttonToggled, this, &ExperimentDialog::Check);
}

// Clears the value fields first, so a setting the plan does not vary ends up empty, which means
// fixed. Each field set here also fires Check through its signal; the last call sees them all
// filled.
void ExperimentDialog::Take(const mp::ExperimentPlan& plan) {
  for (std::size_t k = 0; k < values.size(); ++k) values[k]->clear();
  for (const mp::Varied& v : plan.sweep.varied) {
    const std::size_t k = v.variable.setting ? static_cast<std::size_t>(*v.variable.setting) : kCells;
    values[k]->setText(experiment::ValuesText(std::vector<std::int64_t>(v.values.begin(), v.values.end()), k == kCells));
  }
  std::vector<std::int64_t> seedValues(plan.sweep.seedList.begin(), plan.sweep.seedList.end());
  // An empty seed list means the range from firstSeed to lastSeed, the form Plan writes for
  // consecutive seeds. Seeds 1 to 10 come back as "1 bis 10", a lone seed 7 as "7".
  if (seedValues.empty())
    seeds->setText(plan.sweep.firstSeed == plan.sweep.lastSeed
                       ? QString::number(plan.sweep.firstSeed)
                       : Tr("%1 bis %2").arg(plan.sweep.firstSeed).arg(plan.sweep.lastSeed));
  else
    seeds->setText(experiment::ValuesText(seedValues));
  // The plan's 64-bit counts are cut to the box's maximum before the cast to int: 5,000,000,000
  // steps become 1,000,000,000 instead of overflowing.
  steps->setValue(static_cast<int>(std::min<std::int64_t>(plan.sweep.steps, steps->maximum())));
  every->setValue(static_cast<int>(std::min<std::int64_t>(plan.sweep.every, every->maximum())));
  // A plan without a number of jobs keeps the default, this machine's usable cores.
  if (plan.jobs > 0) jobs->setValue(std::min(plan.jobs, jobs->maximum()));
  std::string text = plan.scenarioText;
  mp::Reason why;
  if (!plan.scenarioFile.empty() && !mp::ReadScenarioFile(plan.scenarioFile, text, why))
    summary->setText(Tr("Szenario fehlt: ") + LocalReason(why));
  // A text that is not empty selects the scenario start by its signal. The start is therefore
  // chosen after this line; the other way round, a plan with both a state and a scenario would
  // lose its state as the start.
  scenario->setPlainText(QString::fromStdString(text));
  planState_ = plan.startState;
  fromPlanState->setVisible(!planState_.empty());
  fromPlanState->setText(Tr("Zustand aus dem Plan: ") + QFileInfo(QString::fromStdString(planState_)).fileName());
  (planState_.empty() ? fromScenario : fromPlanState)->setChecked(true);
  Check();
}

// Resets the plan first and returns false at the first field refused, so after false its contents
// are only partly filled and not to be used. currentState is stored only when the plate is the
// start.
bool ExperimentDialog::Plan(mp::ExperimentPlan& plan, const std::string& currentState) const {
  plan = {};
  std::string fixed;  // today's values that a scenario start would not have
  for (std::size_t k = 0; k < values.size(); ++k) {
    const bool cells = k == kCells;
    const mp::Variable variable = VariableOf(k);
    // An empty field keeps today's value. A start from a state needs no more, but a scenario start
    // would begin with the defaults, so each value that differs from its default becomes a
    // command. With a default of 10 and 30 today, the line is the setting's word and "30".
    if (values[k]->text().trimmed().isEmpty()) {
      const int now = cells ? int(plate_.FieldOn()) : plate_.Get(mp::Settings()[k].id).value;
      const int start = cells ? int(mp::kDefaultFieldOn) : mp::Settings()[k].start.value;
      if (now != start) fixed += std::string(variable.Word()) + " " + (cells ? (now ? "on" : "off") : std::to_string(now)) + "\n";
      continue;
    }
    const experiment::FieldValues parsed =
        experiment::ParseValues(values[k]->text(), variable.Least(), variable.Most(), cells);
    if (!parsed.ok()) return false;
    plan.sweep.varied.push_back({variable, std::vector<std::int32_t>(parsed.values.begin(), parsed.values.end())});
  }
  const experiment::FieldValues seedValues = experiment::ParseValues(seeds->text(), 0, UINT32_MAX);
  if (!seedValues.ok()) return false;
  plan.sweep.seedList.assign(seedValues.values.begin(), seedValues.values.end());
  // Consecutive seeds are written as the range they are.
  bool consecutive = true;
  // Each seed must be one more than the seed before it: "3, 4, 5" becomes the range 3 to 5, while
  // "1, 5, 9" and the repeated "5, 5" stay lists. A single seed skips the loop and becomes a range
  // of one.
  for (std::size_t k = 1; k < seedValues.values.size(); ++k)
    consecutive = consecutive && seedValues.values[k] == seedValues.values[k - 1] + 1;
  if (consecutive) {
    // front and back need at least one seed, which holds here because ParseValues refuses an empty
    // text.
    plan.sweep.firstSeed = plan.sweep.seedList.front();
    plan.sweep.lastSeed = plan.sweep.seedList.back();
    plan.sweep.seedList.clear();
  }
  plan.sweep.steps = steps->value();
  plan.sweep.every = every->value();
  plan.jobs = jobs->value();
  // The fixed values go before the scenario's text, so a command in the scenario that sets the
  // same value comes later than they do.
  if (fromPlate->isChecked()) plan.startState = currentState;
  else if (fromPlanState->isChecked()) plan.startState = planState_;
  else plan.scenarioText = fixed + scenario->toPlainText().toStdString();
  mp::Reason why;
  return mp::CheckSweepPlan(plan.sweep, why);
}

// The count does not depend on where the runs start, so "-" stands in for the state file and no
// snapshot is needed to count.
std::int64_t ExperimentDialog::Runs() const {
  mp::ExperimentPlan plan;
  return Plan(plan, "-") ? plan.sweep.Runs() : 0;
}

// Cost per agent and step, times agents, times steps. Two create-pts commands count as 200 agents;
// at 1e-8 s and 1,000 steps that is 0.002 s a run. At least 100 agents are assumed, so an empty
// plate or scenario does not give an estimate of zero.
double ExperimentDialog::SecondsPerRun() const {
  // The agents a run steps: the plate's, or those the scenario creates.
  std::int64_t agents = plate_.Agents().Count();
  if (!fromPlate->isChecked()) {
    agents = 0;
    for (const mp::Command& c : mp::ParseScenario(scenario->toPlainText().toStdString()).commands)
      agents += c.op == mp::Op::CreatePts ? 100 : c.op == mp::Op::CreateBlues || c.op == mp::Op::CreateYellows ? 50 : 0;
  }
  return secondsPerAgentStep_ * static_cast<double>(std::max<std::int64_t>(agents, 100)) * steps->value();
}

void ExperimentDialog::Check() {
  bool ok = true;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const bool cells = k == kCells;
    const mp::Variable variable = VariableOf(k);
    const QString text = values[k]->text();
    // An empty value field passes, as it means fixed, and never reaches ParseValues, which would
    // refuse it. The seeds below have no such exception: a run needs one.
    const experiment::FieldValues parsed =
        text.trimmed().isEmpty() ? experiment::FieldValues{}
                                 : experiment::ParseValues(text, variable.Least(), variable.Most(), cells);
    refusals[k]->setText(parsed.why);
    refusals[k]->setVisible(!parsed.ok());
    ok = ok && parsed.ok();
  }
  const experiment::FieldValues seedValues = experiment::ParseValues(seeds->text(), 0, UINT32_MAX);
  seedsRefusal->setText(seedValues.why);
  seedsRefusal->setVisible(!seedValues.ok());
  ok = ok && seedValues.ok();
  // The scenario is parsed only when it is the chosen start, so a faulty text left in the field
  // does not block a start from the plate. Its error takes the place of the estimate, and both
  // buttons go off before the early return.
  if (ok && fromScenario->isChecked()) {
    const mp::ParseResult parsed = mp::ParseScenario(scenario->toPlainText().toStdString());
    if (!parsed.ok()) {
      summary->setText(Tr("Szenario: ") + LocalReason(parsed.error));
      startButton->setEnabled(false);
      savePlanButton->setEnabled(false);
      return;
    }
  }
  const std::int64_t runs = ok ? Runs() : 0;
  // Runs share the cores: 40 runs of 2 s with 8 jobs on 4 cores give 40 * 2 / 4 = 20 s. Under a
  // minute the summary shows whole seconds, at least 1; from there on minutes with one decimal, so
  // 90 s reads 1.5 min.
  const double seconds = SecondsPerRun() * static_cast<double>(runs) /
                         std::min<double>(jobs->value(), mp::UsableCores());
  summary->setText(ok ? Tr("%1 · etwa %2").arg(experiment::RunsText(runs)).arg(seconds < 60 ? QString("%1 s").arg(std::max(seconds, 1.0), 0, 'f', 0)
                                                                              : Tr("%1 min").arg(seconds / 60, 0, 'f', 1))
                      : Tr("Ein Feld ist nicht in Ordnung."));
  // The fields can each hold and still give 0 runs, when CheckSweepPlan refuses the plan as a
  // whole.
  startButton->setEnabled(ok && runs > 0);
  savePlanButton->setEnabled(ok && runs > 0);
}
