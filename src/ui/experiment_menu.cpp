/*
 * Runs the experiment entries of a menu: creating, opening and saving, and the question before
 * results are lost on closing. New is the centre: it saves the plate's state to a temporary file,
 * shows the dialog and passes its plan to Start, which hands it to the experiment window; Open
 * takes the same path with a plan read from disk. One window is created on first use and kept for
 * later experiments. Its planPath follows the file the current plan was saved to, and is cleared
 * whenever a new experiment starts.
 */
#include "experiment_menu.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "column_names.h"
#include "experiment_dialog.h"
#include "experiment_window.h"
#include "guide_text.h"
#include "io/output_file.h"
#include "plate/state_file.h"
#include "plate_window.h"
#include "script/script_input.h"
#include "widgets.h"
#include "language.h"

namespace {

constexpr const char* kPlanFilter = "MovePlate-Versuchsplan (*.mpplan)";

// The name as typed, with the plan's extension when it has none.
QString WithExtension(const QString& path) { return QFileInfo(path).suffix().isEmpty() ? path + ".mpplan" : path; }

}  // namespace

ExperimentMenu::ExperimentMenu(QMenu* menu, PlateWindow* plate,
                               std::function<QString(const QString&, const QString&, bool)> askForFile,
                               std::function<void(std::vector<mp::Command>)> replay)
    : QObject(menu), parent_(menu->parentWidget()), plate_(plate), askForFile_(std::move(askForFile)),
      replay_(std::move(replay)) {
  // New shows the dialog through this function and goes on to Start only if it returns true, so
  // whatever is put in its place must report acceptance the same way.
  runDialog = [](ExperimentDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  actionNew = Worded(menu->addAction(QString(), this, [this] { New(); }), "Neues Experiment…");
  actionOpen = menu->addAction(QString(), this, [this] {
    const QString path = askForFile_(Tr("Experiment öffnen"), Tr(kPlanFilter) + Tr(";;Alle Dateien (*)"), false);
    if (!path.isEmpty()) Open(path);
  });
  SetWords(actionOpen, "Experiment öffnen…");
  actionSave = menu->addAction(QString(), this, [this] {
    // SaveExperiment uses window_ without a test of its own, so this check has to come first; its
    // other caller is a signal of the window itself.
    if (!window_ || !window_->Started()) {
      Warn(Tr("Noch kein Experiment: „Neues Experiment…“ legt eines an, sein Dialog kann den Plan auch speichern."));
      return;
    }
    SaveExperiment();
  });
  SetWords(actionSave, "Experiment speichern…");
}

void ExperimentMenu::SaveExperiment() {
  const QString path = askForFile_(Tr("Experiment speichern"), Tr(kPlanFilter), true);
  // planPath changes only once the file is written; a cancelled or failed save keeps the earlier
  // path.
  if (!path.isEmpty() && SavePlan(window_->Plan(), WithExtension(path))) window_->planPath = WithExtension(path);
}

ExperimentMenu::~ExperimentMenu() = default;

ExperimentWindow* ExperimentMenu::Window() {
  // The connections below are made once, with the window. Making them again for each experiment
  // would replay a run or ask for a file several times per signal.
  if (window_) return window_;
  window_ = new ExperimentWindow(parent_);
  connect(window_, &ExperimentWindow::Replay, this, [this](std::int64_t run) { replay_(window_->ReplayCommands(run)); });
  connect(window_, &ExperimentWindow::PlanFileNeeded, this, &ExperimentMenu::SaveExperiment);
  return window_;
}

// Asks only if runs are under way or results are in no exported CSV. True means closing may go on,
// and after a question it also means the experiment was cancelled.
bool ExperimentMenu::MayClose() {
  if (!window_ || (!window_->Running() && !window_->HoldsUnexported())) return true;
  const QString done = Tr("%1 von %2").arg(window_->Done()).arg(experiment::RunsText(window_->Total(), true));
  const QString text = window_->Running()
                           ? Tr("Ein Experiment läuft: %1 sind fertig.").arg(done)
                           : Tr("Die Ergebnisse des Experiments (%1) sind in keiner exportierten CSV-Datei.").arg(done);
  QMessageBox box(QMessageBox::Question, "MovePlate", text + Tr("\nBeenden und die Ergebnisse verwerfen?"),
                  QMessageBox::NoButton, parent_);
  QPushButton* quit = box.addButton(Tr("Beenden"), QMessageBox::DestructiveRole);
  // Cancel is the default, so pressing Enter by reflex keeps the results; anything but a click on
  // the quit button counts as no.
  box.setDefaultButton(box.addButton(Tr("Abbrechen"), QMessageBox::RejectRole));
  box.exec();
  if (box.clickedButton() != quit) return false;
  window_->Cancel();
  return true;
}

void ExperimentMenu::Warn(const QString& text) { QMessageBox::warning(parent_, "MovePlate", text); }

// Returns the path of the saved state, or an empty string after a warning, which New takes as "the
// plate cannot be the start".
std::string ExperimentMenu::Snapshot() {
  // Each experiment keeps its own start: runs under way still read theirs.
  if (!startFolder_) startFolder_ = std::make_unique<QTemporaryDir>();
  // Counts over the whole process, so no snapshot overwrites the file of an earlier one.
  static int made = 0;
  const std::string state = QDir(startFolder_->path()).filePath(Tr("start-%1.mpstate").arg(++made)).toStdString();
  mp::Reason why;
  bool saved = false;
  // saved is read on the next line, so Guarded must have run the function by the time it returns.
  plate_->Guarded([&] { saved = mp::SaveState(plate_->Plate(), state, why); });
  if (saved) return state;
  Warn(Tr("Der Zustand der Platte lässt sich nicht sichern:\n") + LocalReason(why));
  return {};
}

bool ExperimentMenu::Start(const ExperimentDialog& dialog, const std::string& state) {
  mp::ExperimentPlan plan;
  if (!dialog.Plan(plan, state)) return false;
  // The question comes before the window is touched: declining leaves a previous experiment and
  // its planPath as they are.
  if (plan.sweep.Runs() > kRunsToAskAbove) {
    QMessageBox box(QMessageBox::Question, "MovePlate",
                    Tr("Das Experiment hat %1, mehr als %2: das kann lange dauern. Starten?")
                        .arg(experiment::RunsText(plan.sweep.Runs()), experiment::RunsText(kRunsToAskAbove)),
                    QMessageBox::NoButton, parent_);
    QPushButton* start = box.addButton(Tr("Starten"), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(Tr("Abbrechen"), QMessageBox::RejectRole));
    box.exec();
    if (box.clickedButton() != start) return false;
  }
  QString why;
  ExperimentWindow* window = Window();
  if (!window->Start(plan, why)) {
    Warn(Tr("Experiment fehlgeschlagen: ") + why);
    return false;
  }
  // The path belonged to the previous experiment. New sets it again after Start if the plan was
  // saved from the dialog, so that assignment has to stay behind this call.
  window->planPath.clear();
  // Only a window not yet on screen is placed; one the user has moved stays where it is.
  if (!window->isVisible()) PlaceBeside(window, parent_->window(), window->size());
  window->show();
  window->raise();
  return true;
}

bool ExperimentMenu::SavePlan(const mp::ExperimentPlan& given, const QString& path) {
  mp::ExperimentPlan plan = given;
  mp::Reason why;
  // Only a start state inside the temporary folder is copied, because QTemporaryDir by default
  // deletes that folder when it is destroyed and the saved plan would point to nothing. A state
  // file kept elsewhere keeps its path.
  if (startFolder_ && QFileInfo(QString::fromStdString(plan.startState)).absolutePath() == startFolder_->path()) {
    // The plate's state goes beside the plan, so the two move together.
    const QFileInfo at(path);
    // For "versuch.mpplan" the state becomes "versuch-start.mpstate" in the same folder. It is
    // written before the plan, so a failure here leaves no plan that names a missing state.
    const std::string beside = at.dir().filePath(at.completeBaseName() + "-start.mpstate").toStdString();
    mp::Plate copy(mp::Plate::Headless);
    if (!mp::LoadState(copy, plan.startState, why) || !mp::SaveState(copy, beside, why)) {
      Warn(Tr("Experiment speichern fehlgeschlagen: ") + QString::fromStdString(beside) + "\n" + LocalReason(why));
      return false;
    }
    plan.startState = beside;
  }
  const std::string text = mp::PlanText(plan, path.toStdString());
  if (!mp::WriteOutputFile(path.toStdString(), text.data(), text.size(), &why)) {
    Warn(Tr("Experiment speichern fehlgeschlagen: ") + path + "\n" + LocalReason(why));
    return false;
  }
  return true;
}

// True means the plan could be read, not that an experiment started: the user may still cancel the
// dialog New opens.
bool ExperimentMenu::Open(const QString& path) {
  mp::ExperimentPlan plan;
  mp::Reason why;
  if (!mp::ReadPlan(path.toStdString(), plan, why)) {
    Warn(Tr("Experiment öffnen fehlgeschlagen: ") + path + "\n" + LocalReason(why));
    return false;
  }
  New(&plan);
  return true;
}

void ExperimentMenu::New(const mp::ExperimentPlan* from) {
  // "Wie die Platte jetzt" is the plate as the dialog opens: the plate steps
  // on meanwhile, and a plan saved from the dialog must start where its runs do.
  const std::string state = Snapshot();
  ExperimentDialog dialog(parent_, plate_->Plate());
  // Without a snapshot the plate cannot be the start, so the scenario is preselected. Take comes
  // afterwards, so a plan's own start wins over this.
  dialog.fromPlate->setEnabled(!state.empty());
  if (state.empty()) dialog.fromScenario->setChecked(true);
  if (from) dialog.Take(*from);
  QString saved;
  // The function holds references to locals of New, which works because the signal comes from the
  // dialog, itself a local that lives no longer than this call.
  connect(&dialog, &ExperimentDialog::SavePlanAsked, this, [&] {
    mp::ExperimentPlan plan;
    const QString path = askForFile_(Tr("Experiment speichern"), Tr(kPlanFilter), true);
    if (!path.isEmpty() && dialog.Plan(plan, state) && SavePlan(plan, WithExtension(path))) saved = WithExtension(path);
  });
  if (!runDialog(dialog) || !Start(dialog, state)) return;
  // Start has succeeded here, so window_ exists. saved is empty if no plan was written from the
  // dialog.
  window_->planPath = saved;
}
