// The menu "Experiment": a new experiment through the dialog, a plan file
// opened or saved, the experiment window, and replaying one of its runs in
// the main window.
#pragma once

#include <QMenu>
#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "script/experiment_plan.h"

class ExperimentDialog;
class ExperimentWindow;
class PlateWindow;

class ExperimentMenu : public QObject {
  Q_OBJECT
 public:
  // askForFile as the main window's (title, filter, save); replay plays a
  // run's commands on a fresh plate in the window.
  ExperimentMenu(QMenu* menu, PlateWindow* plate,
                 std::function<QString(const QString&, const QString&, bool)> askForFile,
                 std::function<void(std::vector<mp::Command>)> replay);
  ~ExperimentMenu() override;

  QAction *actionNew, *actionOpen, *actionSave;
  // The dialog's turn: shows it and says whether the user started the
  // experiment. Replaceable for tests (which fill the fields and accept).
  std::function<bool(ExperimentDialog&)> runDialog;
  // The experiment window (made on first use).
  ExperimentWindow* Window();
  // Whether the window may close: asks first while an experiment runs or
  // holds runs no exported CSV has (a closed window loses them).
  bool MayClose();

  // Starts what the dialog describes; state: the plate's state when the
  // dialog opened, for a start "wie die Platte jetzt".
  bool Start(const ExperimentDialog& dialog, const std::string& state);
  // More runs than this take long and are asked for first.
  static constexpr std::int64_t kRunsToAskAbove = 100000;
  // Writes the plan at path (a plate start goes beside it as NAME-start.mpstate).
  bool SavePlan(const mp::ExperimentPlan& plan, const QString& path);
  bool Open(const QString& path);
  // Asks for a plan file and writes the experiment window's plan there.
  void SaveExperiment();
  void New(const mp::ExperimentPlan* from = nullptr);

 private:
  // The plate's state now, in a temporary file (empty when it cannot be saved).
  std::string Snapshot();
  void Warn(const QString& text);

  QWidget* parent_;
  PlateWindow* plate_;
  std::function<QString(const QString&, const QString&, bool)> askForFile_;
  std::function<void(std::vector<mp::Command>)> replay_;
  ExperimentWindow* window_ = nullptr;
  std::unique_ptr<QTemporaryDir> startFolder_;  // the current plate's state for an unsaved plan
};
