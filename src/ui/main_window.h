// The program's main window: the plate window with its original controls,
// unchanged, the panel with the plot beside it, and the menu bar above
// (new, load, save, picture, recording, help).
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMainWindow>
#include <QTimer>
#include <functional>

#include "language.h"
#include "script/session_recorder.h"
#include "video/video_writer.h"

class ExperimentMenu;
class QActionGroup;
class QDockWidget;
class QSettings;
class QTextBrowser;
class PlateWindow;
class PlotPanel;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The name a save dialog proposes, in the folder last used.
  QString proposedName;
  // Steps per video frame while recording.
  int stepsPerFrame = 1;

  // What the menu's actions do once they have a file.
  bool LoadFrom(const QString& path);
  bool SaveTo(const QString& path);
  bool SaveImageTo(const QString& path);
  bool ExportTo(const QString& path);
  bool StartRecording(const QString& path);
  bool StopRecording();
  const mp::VideoWriter& Video() const { return video_; }
  // A session: what the user does from now on, written as a scenario.
  bool StartSession(const QString& path);
  bool StopSession();
  bool Recording() const { return session_.IsOpen(); }
  // Whether the session being recorded when the window closed could not be
  // written: the program then ends with status 1.
  bool SessionLost() const { return sessionLost_; }
  // Plays a scenario file in the window.
  bool PlayFile(const QString& path);
  // Plays an experiment's run on a new plate, as the run began.
  bool Replay(std::vector<mp::Command> commands);

  // "Beispiele": an entry for each example of the library (object names
  // "Beispiel_<file>"), and whether the start offers them.
  bool OffersExamplesAtStart() const;
  void SetOfferExamplesAtStart(bool on);
  // Opens an example: asks before it replaces a plate with agents, plays it
  // and shows its text beside the plate; false when not opened.
  bool OpenExample(int index);
  int OpenedExample() const { return example_; }

  // "Ansicht > Sprache" and "Ansicht > Größe".
  void SetLanguage(Language language);
  // The form's scale: 1, 1.5, 2, or 0 to fit the window.
  void SetScale(double scale);
  double ChosenScale() const { return chosenScale_; }
  // The window's size, scale, language and start offer, between starts.
  void RestoreSettings(QSettings& settings);
  void SaveSettings(QSettings& settings) const;

 protected:
  // Asks for a file to open (save false) or to write; an empty string is a
  // cancel. The menu's dialogs (a test's window answers them itself).
  virtual QString AskForFile(const QString& title, const QString& filter, bool save);
  // Asks whether to go on (a played scenario replaces a plate with agents).
  virtual bool Confirm(const QString& question);

 private:
  // The window's parts, private as in Qt's examples: tests find them by
  // their object names (an action's is its name here: "ActionNew", ...).
  PlateWindow* Plate;
  PlotPanel* Panel;
  class QScrollArea* PanelArea;  // holds the panel: it scrolls on a small screen
  class QScrollArea* PlateArea;  // holds the plate: it scrolls when scaled beyond the window
  QAction *ActionNew, *ActionLoad, *ActionSave, *ActionImage, *ActionRecord, *ActionExport, *ActionQuit,
      *ActionGuide, *ActionAbout, *ActionVisibleOnly, *ActionSession, *ActionPlay;
  ExperimentMenu* Experiments;
  QList<QAction*> ActionExamples;
  QAction* ActionExamplesAtStart;
  QDockWidget* ExampleDock;
  QTextBrowser* ExampleView;
  QAction *ActionGerman, *ActionEnglish;
  QAction *ActionScale100, *ActionScale150, *ActionScale200, *ActionScaleFit;

  void CreateCentralArea();
  void CreateMenus();
  void CreateExampleDock();
  void ConnectPlate();
  void ConnectPanel();
  void ShowTraceLine(const QString& line);
  void NameActions();
  void FitToScreen();
  void NewPlate();
  // The plate began again ("Neu", load, a reset): the plot, the kept series
  // and the inspected agent start afresh.
  void StartedAgain();
  void AfterStep();
  // A menu entry that asks for a file, then acts on it; instead, when given,
  // runs first and, if it says so, takes the place of asking (a stop).
  struct FileAsk {
    const char *title, *filter;  // German, as Tr takes them
    bool save;
    std::function<QString()> propose = {};  // the name a save dialog proposes
  };
  QAction* FileAction(QMenu* menu, const char* caption, const QKeySequence& keys, const FileAsk& ask,
                      std::function<void(const QString&)> act, std::function<bool()> instead = {});
  // Says in a box why an action on path failed, when it did; gives ok.
  bool Reported(const QString& failed, const QString& path, bool ok, const mp::Reason& why);
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void CreateExamplesMenu();
  void CreateViewMenu();
  // The scale at which the form fills the room the window gives it.
  double FittingScale() const;
  void ShowExampleText();
  // Says in the status bar that a file was written.
  void Saved(const QString& path);
  void ShowPlayProgress();
  // Whether a play may start now (none under way, no session recording); says why not.
  bool MayPlay(const QString& whileRecording);
  void StartPlay(std::vector<mp::Command> commands, const QString& name);
  // The guide in a window of its own that scrolls.
  void ShowGuide();
  // The recordings under way, in the panel: "Video: N Bilder", the session.
  void ShowRecording();

  mp::VideoWriter video_;
  mp::SessionRecorder session_;
  bool sessionLost_ = false;
  std::int64_t stepsRecorded_ = 0;
  QTimer refresh_;
  QString lastFolder_, playing_;
  int example_ = -1;        // the example opened last, -1 none
  int examplePlaying_ = -1;  // the example under way, which sets its Tempo at its end
  double chosenScale_ = 1.0;
  QWidget* traceWindow_ = nullptr;
  QWidget* guide_ = nullptr;
  class QPlainTextEdit* traceView_ = nullptr;
};
