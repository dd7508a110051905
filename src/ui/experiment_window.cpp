/*
 * Runs an experiment's sweep on a pool of threads and shows what has come in. Start checks the
 * plan, makes empty results and then the pool; from there on Poll alone carries finished runs from
 * the pool into results_, on the window's thread. The table, through ResultsModel, and the chart
 * both read results_ and are refreshed together. A pool_ that is not null means the experiment is
 * running; results_ outlives it, so choosing, exporting and replaying work after the end.
 */
#include "experiment_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <climits>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "column_names.h"
#include "guide_text.h"
#include "io/output_file.h"
#include "model/thread_count.h"
#include "language.h"

// The rows of the finished runs in run order, as the CSV holds them.
class ResultsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  const experiment::Results* results = nullptr;
  std::vector<std::pair<std::int64_t, std::size_t>> rows;  // run, row within it

  // Runs can finish out of order, so new rows may land between old ones; the index is rebuilt
  // whole within a model reset. Runs added to the results later stay unseen until the next call.
  void Refresh() {
    beginResetModel();
    rows.clear();
    if (results)
      for (const auto& [run, numbers] : results->Numbers())
        for (std::size_t k = 0; k < numbers.size(); ++k) rows.emplace_back(run, k);
    endResetModel();
  }
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows.size()); }
  int columnCount(const QModelIndex& = {}) const override {
    return results ? static_cast<int>(results->Columns().size()) : 0;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !results) return {};
    const auto& [run, k] = rows[static_cast<std::size_t>(index.row())];
    const std::int64_t v = results->Numbers().at(run)[k][static_cast<std::size_t>(index.column())];
    if (results->Columns()[static_cast<std::size_t>(index.column())] == "set_cells") return v ? "on" : "off";
    return QString::number(static_cast<qlonglong>(v));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || !results) return {};
    const std::string& column = results->Columns()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return experiment::ColumnLabel(column);
    if (role == Qt::ToolTipRole) return QString::fromStdString(column);  // as the CSV names it
    return {};
  }
};

ExperimentWindow::ExperimentWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("ExperimentWindow");
  SetTitle(this, "Experiment");
  progress = new QProgressBar(this);
  status = new QLabel(this);
  status->setWordWrap(true);
  cancelButton = Worded(new QPushButton(this), "Abbrechen");
  chart = new ExperimentChart(this);
  table = new QTableView(this);
  model_ = new ResultsModel(this);
  table->setModel(model_);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  measureBox = new QComboBox(this);
  modeBox = new QComboBox(this);
  // Redraw goes by the position: index 1 is the mean over lastBox's rows, so the order of these
  // two items matters.
  modeBox->addItems({Tr("am letzten Schritt"), Tr("Mittel der letzten Messungen")});
  lastBox = new QSpinBox(this);
  lastBox->setRange(1, 1000000);
  lastBox->setValue(5);
  lastBox->setPrefix("N = ");
  xBox = new QComboBox(this);
  yBox = new QComboBox(this);
  exportCsv = Worded(new QPushButton(this), "CSV exportieren…");
  exportPng = Worded(new QPushButton(this), "Diagramm als PNG…");
  exportSvg = Worded(new QPushButton(this), "Diagramm als SVG…");
  copyCommand = Worded(new QPushButton(this), "Befehl kopieren");
  SetTip(copyCommand, "Die Befehlszeile von moveplate-script, die dieselbe Tabelle gibt (auch für Slurm und Python)");

  auto* top = new QHBoxLayout;
  top->addWidget(progress, 1);
  top->addWidget(cancelButton);
  auto* choices = new QHBoxLayout;
  for (auto [caption, box] : {std::pair<const char*, QWidget*>{"Messgröße:", measureBox}, {"", modeBox}, {"", lastBox},
                              {"gegen:", xBox}, {"und:", yBox}}) {
    if (*caption) {
      auto* label = Worded(new QLabel(this), caption);
      label->setBuddy(box);
      choices->addWidget(label);
    }
    choices->addWidget(box);
  }
  choices->addStretch(1);
  auto* exports = new QHBoxLayout;
  for (QPushButton* b : {exportCsv, exportPng, exportSvg, copyCommand}) exports->addWidget(b);
  exports->addStretch(1);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(chart);
  split->addWidget(table);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(status);
  layout->addLayout(choices);
  layout->addWidget(split, 1);
  layout->addLayout(exports);
  resize(820, 720);

  askForSave = [this](const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(this, title, QString(), filter);
  };
  connect(cancelButton, &QPushButton::clicked, this, &ExperimentWindow::Cancel);
  connect(&poll_, &QTimer::timeout, this, &ExperimentWindow::Poll);
  for (QComboBox* box : {measureBox, modeBox, xBox, yBox})
    connect(box, &QComboBox::currentIndexChanged, this, &ExperimentWindow::Redraw);
  connect(lastBox, &QSpinBox::valueChanged, this, &ExperimentWindow::Redraw);
  connect(table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit Replay(model_->rows[static_cast<std::size_t>(index.row())].first);
  });
  connect(chart, &ExperimentChart::RunPicked, this, &ExperimentWindow::Replay);
  connect(exportCsv, &QPushButton::clicked, this, [this] {
    const std::string csv = results_ ? results_->Csv() : std::string();
    if (Write(Tr("CSV exportieren"), Tr("CSV-Datei (*.csv)"), QByteArray::fromStdString(csv))) exportedRuns_ = Done();
  });
  connect(exportPng, &QPushButton::clicked, this, [this] { Write(Tr("Diagramm als PNG"), Tr("PNG-Bild (*.png)"), chart->Png()); });
  connect(exportSvg, &QPushButton::clicked, this, [this] { Write(Tr("Diagramm als SVG"), Tr("SVG-Bild (*.svg)"), chart->Svg()); });
  connect(copyCommand, &QPushButton::clicked, this, [this] {
    // The receiver must have set planPath by the time emit returns, so the connection has to be
    // direct. A path still empty afterwards means there is no plan file, and nothing is copied.
    if (planPath.isEmpty()) emit PlanFileNeeded();
    if (planPath.isEmpty()) return;
    QApplication::clipboard()->setText(Commands());
    status->setText(Tr("Befehl kopiert:\n") + Commands());
  });
}

ExperimentWindow::~ExperimentWindow() {
  pool_.reset();  // its runs end after their step
  // The table is deleted after the results: it must no longer read them.
  model_->results = nullptr;
  model_->Refresh();
}

bool ExperimentWindow::Start(const mp::ExperimentPlan& plan, QString& why) {
  Cancel();
  plan_ = plan;
  mp::Reason reason;
  std::vector<mp::Reason> warnings;
  // PlanScenario fills scenario_, which ProbeSweep is given; || skips the probe when the first
  // fails, so reason is that of the step that failed.
  if (!mp::PlanScenario(plan_, scenario_, reason) || !mp::ProbeSweep(plan_.sweep, scenario_, warnings, reason)) {
    why = LocalReason(reason);
    return false;
  }
  warnings_.clear();
  for (const mp::Reason& warning : warnings) warnings_ += Tr("\nAchtung: ") + LocalReason(warning);
  exportedRuns_ = 0;
  full_ = false;
  mp::TakeShard(plan_.sweep, 1, 1);
  total_ = plan_.sweep.Runs();
  std::string header = mp::SweepHeader(plan_.sweep);
  header.pop_back();  // its line break
  results_ = std::make_unique<experiment::Results>(header);
  model_->results = results_.get();
  model_->Refresh();
  FillChoices();
  const int cores = mp::UsableCores();
  const int jobs = plan_.jobs > 0 ? plan_.jobs : cores;
  // Each finished run posts a look at once; the timer keeps the clock going.
  pool_ = std::make_unique<mp::SweepPool>(plan_.sweep, scenario_, jobs, [this] {
    // Widgets may only be touched on the window's thread, so the call is queued and Poll runs
    // there later. Calls still waiting when the pool is gone end at Poll's first check.
    QMetaObject::invokeMethod(this, &ExperimentWindow::Poll, Qt::QueuedConnection);
  });
  // An invalid clock makes Poll show the first finished runs without waiting out the 300 ms.
  shown_.invalidate();
  // QProgressBar counts in int: 3,000,000,000 runs give a range up to 2,147,483,647, and Poll
  // clamps done the same way.
  progress->setRange(0, static_cast<int>(std::min<std::int64_t>(total_, INT_MAX)));
  progress->setValue(0);
  cancelButton->setEnabled(true);
  clock_.start();
  poll_.start(100);
  Poll();
  return true;
}

// Asks the pool to stop, then polls at once: runs already finished are still taken, and if the
// pool has ended the experiment is closed here. Otherwise pool_ stays, Running() stays true and a
// later poll closes it.
void ExperimentWindow::Cancel() {
  if (!pool_) return;
  pool_->Cancel();
  Poll();
}

// Called by the timer, by the pool's queued calls and directly. At the end the order matters: the
// last runs are stored and shown, then pool_ is reset, and only then Ended goes out, so a receiver
// finds Running() false and the kept runs in place.
void ExperimentWindow::Poll() {
  if (!pool_) return;
  const bool ended = pool_->Ended();  // before taking: no run can finish unseen
  auto finished = pool_->TakeFinished();
  for (auto& f : finished)
    if (!full_ && !results_->Add(f.run, f.rows)) {
      // The bound: runs after this are not kept; those before it stay whole.
      full_ = true;
      pool_->Cancel();
      // Kept: the runs from the first up to the first missing, no hole.
      std::int64_t end = plan_.sweep.firstRun;
      while (results_->Numbers().count(end)) ++end;
      // With runs 0, 1 and 3 kept and 2 refused, end stops at 2 and run 3 is dropped, leaving 0
      // and 1.
      results_->DropFrom(end);
    }
  const auto done = static_cast<std::int64_t>(results_->Runs());
  const double seconds = clock_.elapsed() / 1000.0;
  QString text = Tr("%1 von %2 · %3 s vergangen")
                     .arg(done)
                     .arg(experiment::RunsText(total_, true))
                     .arg(seconds, 0, 'f', 1);
  // 20 of 100 runs after 10 s: 10 / 20 × 80 gives about 40 s. Before the first finished run the
  // division would be by 0.
  if (done > 0 && done < total_)
    text += Tr(" · noch etwa %1 s").arg(seconds / static_cast<double>(done) * static_cast<double>(total_ - done), 0, 'f', 0);
  progress->setValue(static_cast<int>(std::min<std::int64_t>(done, INT_MAX)));
  // The table and chart a few times a second while runs come in, and at the end.
  if (!finished.empty()) dirty_ = true;
  // dirty_ outlives a poll that comes too early: runs taken 100 ms after the last drawing wait,
  // and a later poll draws them even if it takes none itself. The end draws whatever is left.
  if (dirty_ && (ended || !shown_.isValid() || shown_.elapsed() >= 300)) {
    model_->Refresh();
    Redraw();
    dirty_ = false;
    shown_.start();
  }
  if (!ended) {
    status->setText(text + warnings_);
    setWindowTitle(Tr("Experiment: %1 von %2").arg(done).arg(total_));
    return;
  }
  poll_.stop();
  cancelButton->setEnabled(false);
  const std::optional<mp::Reason> failure = pool_->Failure();
  pool_.reset();
  setWindowTitle(!failure && done == total_ ? Tr("Experiment: fertig") : Tr("Experiment: abgebrochen"));
  if (failure) {
    const QString why = Tr("Experiment abgebrochen: ") + LocalReason(*failure);
    status->setText(text + warnings_ + "\n" + why);
    auto* box = new QMessageBox(QMessageBox::Warning, "MovePlate", why, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, where exec() would hold Poll in an event loop of its own before
    // Ended is sent.
    box->open();
  } else {
    const QString bound = Tr(" · Speichergrenze erreicht: die ersten Läufe behalten (höchstens %1 Werte)")
                              .arg(experiment::Results::kMostNumbers);
    // full_ is asked first because a full experiment has done < total_ too and would otherwise
    // read as merely cancelled.
    status->setText(text + (full_ ? bound : done < total_ ? Tr(" · abgebrochen (nur ganze Läufe behalten)") : Tr(" · fertig")) +
                    warnings_);
  }
  emit Ended();
}

void ExperimentWindow::FillChoices() {
  for (QComboBox* box : {measureBox, xBox, yBox}) {
    // Filling would otherwise fire currentIndexChanged and redraw from half-filled boxes.
    box->blockSignals(true);
    box->clear();
  }
  const std::vector<std::string>& columns = results_->Columns();
  // Shown in the window's words; each item's data is the CSV's column.
  for (const std::string& c : columns) {
    if (c == "run") continue;
    const QString raw = QString::fromStdString(c);
    (c.rfind("set_", 0) == 0 ? xBox : measureBox)->addItem(experiment::ColumnLabel(c), raw);
  }
  yBox->addItem("–");
  // Copied before "seed" joins xBox, so the seed can be chosen for x only.
  for (int k = 0; k < xBox->count(); ++k) yBox->addItem(xBox->itemText(k), xBox->itemData(k));
  xBox->addItem(experiment::ColumnLabel("seed"), "seed");
  measureBox->setCurrentIndex(std::max(0, measureBox->findData("largest")));
  if (yBox->count() > 2) yBox->setCurrentIndex(2);  // two varied settings: the heat map
  for (QComboBox* box : {measureBox, xBox, yBox}) box->blockSignals(false);
}

void ExperimentWindow::Redraw() {
  if (!results_) return;
  const int last = modeBox->currentIndex() == 1 ? lastBox->value() : 1;
  lastBox->setEnabled(modeBox->currentIndex() == 1);
  // y is -1, meaning no second setting, for the dash and also when both boxes name the same
  // column.
  const int y = yBox->currentIndex() > 0 && yBox->currentData() != xBox->currentData()
                    ? results_->Column(yBox->currentData().toString().toStdString())
                    : -1;
  chart->Show(*results_, results_->Column(xBox->currentData().toString().toStdString()), y,
              results_->Column(measureBox->currentData().toString().toStdString()), last);
}

// The result is true only once the file is written; a cancel gives false silently, a failed write
// gives false after a message.
bool ExperimentWindow::Write(const QString& title, const QString& filter, const QByteArray& bytes) {
  const QString path = askForSave(title, filter);
  if (path.isEmpty()) return false;
  mp::Reason why;
  if (!mp::WriteOutputFile(path.toStdString(), bytes.constData(), static_cast<std::size_t>(bytes.size()), &why)) {
    QMessageBox::warning(this, "MovePlate", Tr("%1 fehlgeschlagen: ").arg(title) + path + "\n" + LocalReason(why));
    return false;
  }
  status->setText(Tr("Gespeichert: ") + QFileInfo(path).fileName());
  return true;
}

std::vector<mp::Command> ExperimentWindow::ReplayCommands(std::int64_t run) const {
  std::vector<mp::Command> commands = mp::RunCommands(plan_.sweep, run, scenario_);
  // A Steps command is given a 32-bit count, so longer runs are split: 5,000,000,000 steps become
  // 2,147,483,647 twice and then 705,032,706. With 0 steps none is added.
  for (std::int64_t left = plan_.sweep.steps; left > 0; left -= INT32_MAX)
    commands.push_back(mp::Command::Steps(static_cast<std::int32_t>(std::min<std::int64_t>(left, INT32_MAX))));
  return commands;
}

QString ExperimentWindow::Commands() const {
  const QString plan = QFileInfo(planPath).absoluteFilePath();
  QString csv = plan;
  csv.replace(QRegularExpression("\\.mpplan$"), "");
  csv += ".csv";
  // A single quote cannot stand inside single quotes, so it's becomes 'it'\''s': close, an escaped
  // quote, open again.
  const auto shell = [](const QString& s) { return "'" + QString(s).replace("'", "'\\''") + "'"; };
  // Backslashes are doubled first; done second, that would double those put before the quotes too.
  const auto python = [](const QString& s) { return "\"" + QString(s).replace("\\", "\\\\").replace("\"", "\\\"") + "\""; };
  // The three-argument arg() fills all places in one pass, so a path that holds "%1" is not filled
  // in again.
  return QString("moveplate-script sweep --plan %1 --csv %2\n"
                 "# Slurm: scripts/slurm_sweep.sh 8 %2 -- --plan %1\n"
                 "# Python: moveplate.sweep(plan=%3)\n")
      .arg(shell(plan), shell(csv), python(plan));
}
