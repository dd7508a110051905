// "Neues Experiment…": where the runs start (the plate as it is now, or a
// scenario), which settings vary over which values, the seeds, steps, the
// measuring interval and the runs at once, with the number of runs and an
// estimate of the time as the user types. Each field refuses what does not
// hold, in German, as it is typed.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <array>

#include "plate/plate.h"
#include "script/experiment_plan.h"

class ExperimentDialog : public QDialog {
  Q_OBJECT
 public:
  // The plate whose settings are "today's values" and whose state "wie die
  // Platte jetzt" starts from.
  ExperimentDialog(QWidget* parent, const mp::Plate& plate);

  // Fills the fields from a plan (its start state, if any, is offered as the start).
  void Take(const mp::ExperimentPlan& plan);
  // The plan the fields describe; startState is the file the caller saved
  // the current plate to, when that is the start. False when a field is refused.
  bool Plan(mp::ExperimentPlan& plan, const std::string& currentState) const;
  bool StartsFromPlate() const { return fromPlate->isChecked(); }
  // The number of runs the fields give (0 when one is refused).
  std::int64_t Runs() const;

  QRadioButton *fromPlate, *fromScenario, *fromPlanState;
  QPlainTextEdit* scenario;
  QPushButton* openScenario;
  // The four settings in the order of SettingId, then "Zellen markieren".
  std::array<QLineEdit*, mp::kSettingCount + 1> values;
  std::array<QLabel*, mp::kSettingCount + 1> refusals;
  QLineEdit* seeds;
  QLabel* seedsRefusal;
  QSpinBox *steps, *every, *jobs;
  QLabel* summary;
  QPushButton *startButton, *savePlanButton;

 signals:
  // "Plan speichern…": the caller asks for the file and writes the plan.
  void SavePlanAsked();

 private:
  void CreateStartChoice();
  void AddStartRows(QFormLayout* form);
  void AddVariedRows(QFormLayout* form);
  void AddRunRows(QFormLayout* form);
  QDialogButtonBox* CreateButtons();
  void ConnectFields();
  void Check();
  double SecondsPerRun() const;

  const mp::Plate& plate_;
  QButtonGroup* startGroup_ = nullptr;
  std::string planState_;  // the start state of a plan opened
  double secondsPerAgentStep_ = 0;
};
