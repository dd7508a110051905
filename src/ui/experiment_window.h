// An experiment under way and its results: the runs go on threads beside the
// window's plate (src/script/sweep_pool.h); a progress bar, "Abbrechen", the
// rows in a table and the chart fill as runs finish. A double click on a row
// or a point asks the main window to replay that run.
#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "experiment_chart.h"
#include "experiment_results.h"
#include "script/experiment_plan.h"
#include "script/sweep_pool.h"

class ResultsModel;

class ExperimentWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ExperimentWindow(QWidget* parent = nullptr);
  ~ExperimentWindow() override;

  // Starts the plan's runs (jobs at once; 0: one per core). False with why
  // (in German) when its scenario or start does not hold.
  bool Start(const mp::ExperimentPlan& plan, QString& why);
  void Cancel();
  bool Running() const { return pool_ != nullptr; }
  // Whether an experiment was started here (its plan and results are there).
  bool Started() const { return results_ != nullptr; }
  // Finished runs, and whether some of them are in no exported CSV yet.
  std::int64_t Done() const { return results_ ? static_cast<std::int64_t>(results_->Runs()) : 0; }
  std::int64_t Total() const { return total_; }
  bool HoldsUnexported() const { return Done() > exportedRuns_; }
  const mp::ExperimentPlan& Plan() const { return plan_; }
  const experiment::Results& Results() const { return *results_; }
  // What replaying run r plays on a fresh plate: its start, seed, settings,
  // scenario and steps.
  std::vector<mp::Command> ReplayCommands(std::int64_t run) const;
  // The plan file this experiment was saved to or opened from (empty: none yet).
  QString planPath;
  // The command lines that give the same table (needs PlanPath).
  QString Commands() const;

  QProgressBar* progress;
  QLabel* status;
  QPushButton* cancelButton;
  QTableView* table;
  ExperimentChart* chart;
  QComboBox *measureBox, *modeBox, *xBox, *yBox;
  QSpinBox* lastBox;
  QPushButton *exportCsv, *exportPng, *exportSvg, *copyCommand;
  // Asks for a file to write; empty is a cancel. Replaceable for tests.
  std::function<QString(const QString& title, const QString& filter)> askForSave;

 signals:
  void Replay(std::int64_t run);
  void Ended();
  // "Befehl kopieren" before the plan has a file: the main window saves it.
  void PlanFileNeeded();

 private:
  void Poll();
  void Redraw();
  void FillChoices();
  bool Write(const QString& title, const QString& filter, const QByteArray& bytes);

  mp::ExperimentPlan plan_;
  std::vector<mp::Command> scenario_;
  std::unique_ptr<mp::SweepPool> pool_;
  std::unique_ptr<experiment::Results> results_;
  ResultsModel* model_;
  QTimer poll_;
  QElapsedTimer clock_, shown_;  // since the start; since the table and chart were last shown
  bool dirty_ = false;            // runs came in that they do not show yet
  std::int64_t total_ = 0;
  QString warnings_;
  std::int64_t exportedRuns_ = 0;  // runs in the CSV last exported
  bool full_ = false;              // the results reached their bound  // lines under the progress: varied settings that change nothing
};
