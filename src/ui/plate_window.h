// PlateWindow: the program's window. It mirrors the plate's controls, labels
// and colour, forwards user events to the plate's handlers, drives the steps
// from idle processing and shows errors in the stop box.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "step_pacer.h"
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "plate/cluster_reading.h"
#include "plate/plate.h"
#include "plate/stepping.h"
#include "script/commands.h"
#include "script/session_recorder.h"

class ForceButton;
class PictureThread;
class ScenarioPlayer;
class MonitorPanel;
class PlateImage;

// A setting's caption, its value and its scroll bar.
struct SettingControls {
  QLabel *caption = nullptr, *value = nullptr;
  QScrollBar* bar = nullptr;
};

// The window's controls, named for what they show. The original form's
// names stay as their object names.
struct PlateControls {
  PlateImage* image = nullptr;
  QLabel *countCaption = nullptr, *count = nullptr;  // "Anzahl Knotenpunkte:" and the count
  // One for each row of the settings table, in its order.
  std::array<SettingControls, mp::kSettingCount> settings;
  const SettingControls& Of(mp::SettingId id) const { return settings[static_cast<std::size_t>(id)]; }
  QPushButton *createButton = nullptr, *createBluesButton = nullptr, *createYellowsButton = nullptr;
  QPushButton *deleteButton = nullptr, *pauseButton = nullptr;
  ForceButton* forceToggle = nullptr;  // "Attract/Repel"
  QCheckBox* cellsBox = nullptr;       // "Zellen markieren"
  // Beyond the original layout: monitors, single step and a speed limit.
  MonitorPanel* monitors = nullptr;
  QPushButton* stepButton = nullptr;
  QScrollBar* tempoBar = nullptr;
  QLabel* tempoLabel = nullptr;
};

class PlateWindow : public QWidget {
  Q_OBJECT
 public:
  // Without monitors the window is the original layout alone.
  explicit PlateWindow(QWidget* parent = nullptr, bool monitors = true);
  ~PlateWindow() override;

  mp::Plate& Plate() { return plate_; }
  // The plate's clusters, read by the monitors and the plot alike.
  mp::ClusterReading& Clusters() { return clusters_; }
  const PlateControls& Controls() const { return c_; }
  // Where the pictures shown only when visible are painted.
  const PictureThread& Pictures() const { return *pictures_; }
  bool IdleActive() const { return idleTimer_.isActive(); }
  // How the idle loop comes back: at once and again (no limit), or once
  // after the delay the Tempo asks for.
  bool IdlePaced() const { return idleTimer_.isSingleShot(); }
  int IdleDelayMs() const { return idleTimer_.interval(); }
  bool ShowingError() const { return showingError_; }

  // Tempo on a logarithmic scale: position p is 10^(p / 20) steps a second
  // (1 at 0, 10 at 20, 100 at 40, 1000 at 60); the last position is no limit.
  static constexpr int kTempoMax = 61;
  static int TempoAt(int position);
  // Moves the Tempo bar to the position nearest a rate (0: no limit).
  void SetTempoRate(int stepsPerSecond);

  // One pass of idle processing: a step unless paused.
  void IdleStep();

  // Beyond the original: the plate's picture is painted only when the screen
  // can show a new one (at most ShownPerSecond() a second), while the steps
  // run on. Off by default: every step paints, as the original does.
  void SetVisibleOnly(bool on);
  bool VisibleOnly() const { return !plate_.paintEveryStep; }
  // Each picture is painted on a thread beside the step's (20 ms of a core
  // at 20,000 agents): 30 a second, 15 where the step has fewer than four threads.
  static int ShownPerSecond();
  // Meanwhile the picture thread paints what is shown: true once its picture
  // of the plate as it stands is on screen.
  bool ShowsPaintedPicture() const;
  // Beyond the original: a session being recorded hears every command the
  // user gives and every step (owned by the main window; null when none).
  void RecordInto(mp::SessionRecorder* session) { session_ = session; }
  // Plays a scenario: one step of it per pass of the idle loop, at the
  // Tempo; Pause holds it and Step then takes one step of it.
  void Play(std::vector<mp::Command> commands);
  bool Playing() const { return player_ != nullptr; }
  // How far the play has come (0 to 1).
  double PlayProgress() const;
  bool PlayHeld() const;
  // Beyond the original: the agent a right click picked (-1: none). Its
  // neighbours and links are drawn over the picture and follow it; it is
  // let go when the list no longer reaches it.
  void Inspect(int index);
  int Inspected() const { return inspected_; }
  // Beyond the original: the whole form at scale times its laid-out size
  // (its controls, their fonts and the plate); 1 is the form as laid out.
  void SetScale(double scale);
  double Scale() const { return scale_; }
  static constexpr QSize kLaidOutSize{792, 595};

  // Shows the plate's state in the controls: labels, scroll bars, the check
  // box, the window's colour, the mouse circle.
  void Sync();

 signals:
  // After each step the plate completes.
  void Stepped();
  // The plate was reset because memory ran out.
  void PlateReset();
  // After each played command that is not a step.
  void PlayedCommand(mp::Op op);
  // The play ended: problem empty when it ran to its end.
  void PlayEnded(const mp::Reason& problem);
  void InspectedChanged(int index);
  // A line a played scenario printed (`stats`, `dump`, `clusters`, ...).
  void TraceLine(const QString& line);

 protected:
  // An edge around the plate, and a mark around the control that has the
  // keyboard (the controls' own focus rings are faint on black).
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateControls();
  void ConnectControls();
  QScrollBar* Bar(mp::SettingId id) const { return c_.Of(id).bar; }
  // Runs a handler of the plate; an error it raises goes to the stop box.
  void Handle(const std::function<void()>& handler);

 public:
  // Runs work on the plate; an error it raises goes to the stop box. When
  // memory runs out the plate is reset and the box says so.
  void Guarded(const std::function<void()>& work);

 private:
  void ShowError(const mp::Reason& why);
  void ShowErrorText(const std::string& text);  // text as the box shows it
  void SyncFromPlate() { Sync(); }
  // A step's outcome to the window: the signal of a step, the box of a failure.
  void ReportOutcome(const mp::StepOutcome& outcome);
  void WakeIdle();
  void CreateExtras();
  void SetTempo(int position);
  void ButtonStepClick();
  void ButtonPauseClick();
  void PlayOne();
  // After a pass of the idle loop: sleep until the next event, or come back
  // when the Tempo allows (at once without one).
  void ScheduleNextStep(bool sleep);
  void Note(const mp::Command& command) {
    if (session_) session_->Record(command);
  }

  mp::Plate plate_;
  mp::ClusterReading clusters_;
  PlateControls c_;
  mp::SessionRecorder* session_ = nullptr;
  std::unique_ptr<ScenarioPlayer> player_;
  std::unique_ptr<std::streambuf> traceSink_;
  std::unique_ptr<std::ostream> trace_;
  int inspected_ = -1;
  double scale_ = 1.0;
  void ShowInspection();
  QTimer idleTimer_;
  std::uint64_t shownVersion_ = 0;
  bool showingError_ = false;
  StepPacer pacer_;
  QElapsedTimer paceClock_;
  QTimer showTimer_;          // the next repaint, while pictures are painted only when seen
  QElapsedTimer shownClock_;  // since the last repaint it asked for
  // While pictures are painted only when seen: the next one, painted on the
  // picture thread from a snapshot, or by the plate when it has none.
  void ShowPicture();
  void ShowNextPicture();  // ShowPicture when the rate allows, unless one is due already
  void PictureReady(bool ok);
  void ShowOwnImage();
  PictureThread* pictures_ = nullptr;
  bool showingOwn_ = true;         // the image shows the plate's own picture, not the thread's
  std::uint64_t paintedVersion_ = 0;  // the image version the thread's picture shows
};
