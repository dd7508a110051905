/*
 * Puts the main window together from the plate, the plot panel, the menus and the example dock,
 * and carries out what the menus ask for. File entries go through FileAction, which asks for a
 * path and hands it to a method such as LoadFrom or PlayFile; those methods take a plain path and
 * can be called without a dialog. Each step of the plate is sampled for the panel and perhaps
 * added to a video, while a timer does the redrawing. Recording a session and playing a scenario
 * exclude each other, which StartSession and MayPlay check before anything begins.
 */
#include "main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QSettings>
#include <QTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>

#include "example_library.h"
#include "experiment_menu.h"
#include "plate/series.h"
#include "plate/state_file.h"
#include "guide_text.h"
#include "plate_window.h"
#include "script/parse.h"
#include "script/script_input.h"
#include "plot_panel.h"
#include "io/output_file.h"
#include "raster/png.h"
#include "widgets.h"

namespace {

// Either dialog gives back an empty string when the user cancels.
QString DefaultAsk(QWidget* parent, const QString& title, const QString& filter, bool save, const QString& start) {
  return save ? QFileDialog::getSaveFileName(parent, title, start, filter)
              : QFileDialog::getOpenFileName(parent, title, start, filter);
}

// A name typed without an extension takes the one the dialog's filter names
// ("MovePlate-Zustand (*.mpstate)"), unless it names a file that is there.
QString WithExtension(const QString& path, const QString& filter) {
  // Finds the first pattern with a dot after the star: "MovePlate-Szenario (*.mps);;Alle Dateien
  // (*)" gives ".mps", while the bare star of the second entry does not match.
  static const QRegularExpression pattern("\\*(\\.[A-Za-z0-9]+)");
  const QRegularExpressionMatch match = pattern.match(filter);
  // With the filter for states, "platte" becomes "platte.mpstate", but "platte.old" stays, since
  // it has a suffix of its own.
  if (!match.hasMatch() || !QFileInfo(path).suffix().isEmpty() || QFileInfo::exists(path)) return path;
  return path + match.captured(1);
}

}  // namespace

// The order matters: the menus and connections use Plate and Panel from CreateCentralArea,
// NameActions needs the actions that CreateMenus makes, and ConnectPanel ties the export button to
// ActionExport.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainWindow");
  setWindowTitle("MovePlate");
  CreateCentralArea();
  // Dialogs start in the working directory until a file has been chosen through a menu entry.
  lastFolder_ = QDir::currentPath();
  statusBar()->setSizeGripEnabled(false);
  CreateMenus();
  NameActions();
  CreateExampleDock();
  ConnectPlate();
  ConnectPanel();
  FitToScreen();
}

void MainWindow::CreateCentralArea() {
  auto* central = new QWidget(this);
  TakePlateLook(central);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Plate = new PlateWindow(central);
  // Fixed at the size the form was laid out in; SetScale later replaces this with the scaled size.
  Plate->setFixedSize(Plate->size());
  // At 100 % the area is the plate's size and never scrolls; scaled beyond
  // the window, the form scrolls in it.
  PlateArea = new QScrollArea(central);
  PlateArea->setObjectName("PlateArea");
  PlateArea->setFrameShape(QFrame::NoFrame);
  PlateArea->setWidget(Plate);
  // Maximum and minimum are the same here, so the layout can neither stretch nor squeeze the
  // plate; SetScale sets both again.
  PlateArea->setMaximumSize(Plate->size());
  PlateArea->setMinimumSize(Plate->size());
  TakePlateLook(PlateArea);
  // The panel is given the plate and its clusters, so Plate has to exist by now.
  Panel = new PlotPanel(central, Plate->Plate(), Plate->Clusters());
  // On a small screen the panel scrolls beside the plate, which keeps its
  // pixels; on a large one it grows.
  PanelArea = new QScrollArea(central);
  PanelArea->setObjectName("PanelArea");
  PanelArea->setWidget(Panel);
  PanelArea->setWidgetResizable(true);
  PanelArea->setFrameShape(QFrame::NoFrame);
  // The panel's narrowest width. FittingScale and SetScale subtract it to find the room left for
  // the plate.
  PanelArea->setMinimumWidth(200);
  TakePlateLook(PanelArea);
  // The stretch factors 0 and 1 give additional width to the panel and none to the plate.
  layout->addWidget(PlateArea, 0, Qt::AlignTop);
  layout->addWidget(PanelArea, 1);
  setCentralWidget(central);
}

// A save dialog opens on the last folder with proposedName filled in, so callers set that member
// first; an open dialog gets the folder alone. An empty result means the user cancelled.
QString MainWindow::AskForFile(const QString& title, const QString& filter, bool save) {
  return DefaultAsk(this, title, filter, save, save ? QDir(lastFolder_).filePath(proposedName) : lastFolder_);
}

// Closing the box counts as no, because Yes alone gives true.
bool MainWindow::Confirm(const QString& question) {
  return QMessageBox::question(this, "MovePlate", question) == QMessageBox::Yes;
}

// The example's text beside the plate, hidden until an example opens.
void MainWindow::CreateExampleDock() {
  // Made without a parent; setWidget below hands it to the dock, which then owns it.
  ExampleView = new QTextBrowser;
  ExampleView->setObjectName("ExampleText");
  ExampleDock = new QDockWidget(this);
  ExampleDock->setObjectName("ExampleDock");
  SetTitle(ExampleDock, "Beispiel");
  ExampleDock->setWidget(ExampleView);
  // Without the floatable feature the dock can be closed or moved to another edge but not pulled
  // off into a window of its own.
  ExampleDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  addDockWidget(Qt::RightDockWidgetArea, ExampleDock);
  ExampleDock->hide();
  connect(&LanguageNotice::Instance(), &LanguageNotice::Changed, this, [this] {
    ShowExampleText();
    // The guide is built when it is first opened, so there may be none yet. Its HTML is set anew
    // here because it is put together at run time and not kept as words on the widget.
    if (guide_) guide_->findChild<QTextBrowser*>()->setHtml(GuideText());
  });
}

void MainWindow::ConnectPlate() {
  // A played Reset or Load replaces the plate just as the menu entries do, so the panel's history
  // and the inspected point have to go as well.
  connect(Plate, &PlateWindow::PlayedCommand, this, [this](mp::Op op) {
    if (op == mp::Op::Reset || op == mp::Op::Load) StartedAgain();
  });
  connect(Plate, &PlateWindow::InspectedChanged, Panel, &PlotPanel::ShowAgent);
  connect(Plate, &PlateWindow::PlayEnded, this, [this](const mp::Reason& problem) {
    // An example is left at its Tempo; the plate is as its scenario left it.
    if (examplePlaying_ >= 0 && problem.Empty()) Plate->SetTempoRate(Examples()[examplePlaying_].tempo);
    // Cleared after the Tempo was read, since it is the index into Examples() there. From now on
    // no example counts as playing.
    examplePlaying_ = -1;
    SetWords(ActionPlay, "Szenario abspielen…");
    statusBar()->showMessage(problem.Empty() ? Tr("Szenario zu Ende: %1, Schritt %2").arg(playing_).arg(Plate->Plate().Stats().steps)
                                             : Tr("Szenario abgebrochen: %1").arg(playing_));
    // The box comes last: it waits for the user, and by then the caption and the example's state
    // are already back to normal.
    if (!problem.Empty())
      QMessageBox::warning(this, "MovePlate", Tr("Abspielen abgebrochen:\n") + LocalReason(problem));
  });
  connect(Plate, &PlateWindow::TraceLine, this, &MainWindow::ShowTraceLine);
  connect(Plate, &PlateWindow::Stepped, this, &MainWindow::AfterStep);
  connect(Plate, &PlateWindow::PlateReset, this, &MainWindow::StartedAgain);
}

void MainWindow::ConnectPanel() {
  // The button triggers the menu's action, so both take the same way through the file dialog.
  connect(Panel->exportButton, &QPushButton::clicked, ActionExport, &QAction::trigger);
  connect(Panel->seedField, &QLineEdit::editingFinished, this, [this] {
    std::uint32_t seed = 0;
    // A seed the panel does not accept changes nothing, and neither does one entered while a
    // scenario plays, whose run it would alter. While a session is recorded the seed is written
    // there too, so that replaying it uses the same one.
    if (Panel->TakeSeed(seed) && !Plate->Playing()) {
      if (Recording()) session_.Record(mp::Command::SeedTo(seed));
      Plate->Plate().SetSeed(seed);
    }
    // Runs whether or not the seed was taken.
    Panel->Refresh();
  });
  // The panel redraws ten times a second at most, whatever the step rate.
  connect(&refresh_, &QTimer::timeout, Panel, &PlotPanel::Refresh);
  // The status bar's progress shares the panel's timer and so changes at the same pace.
  connect(&refresh_, &QTimer::timeout, this, &MainWindow::ShowPlayProgress);
  refresh_.start(100);
}

// A line a played scenario printed, in a window of its own that opens with
// the first.
void MainWindow::ShowTraceLine(const QString& line) {
  // Built with the first line and then kept. As a child of the main window it is destroyed with
  // it, while the Window flag makes it stand apart on the screen.
  if (!traceWindow_) {
    traceWindow_ = new QWidget(this, Qt::Window);
    traceWindow_->setObjectName("Szenarioausgabe");
    SetTitle(traceWindow_, "Szenario-Ausgabe");
    traceView_ = new QPlainTextEdit(traceWindow_);
    traceView_->setReadOnly(true);
    traceView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* save = Worded(new QPushButton(traceWindow_), "Ausgabe speichern…");
    auto* layout = new QVBoxLayout(traceWindow_);
    layout->addWidget(traceView_);
    layout->addWidget(save, 0, Qt::AlignRight);
    connect(save, &QPushButton::clicked, this, [this] {
      proposedName = Tr("ausgabe") + ".txt";
      const QString filter = Tr("Text (*.txt)");
      const QString path = WithExtension(AskForFile(Tr("Ausgabe speichern"), filter, true), filter);
      if (path.isEmpty()) return;
      // The view's text has line breaks between its lines but none after the last, so one is
      // added: two lines give a file with two line breaks.
      const std::string text = traceView_->toPlainText().toStdString() + "\n";
      mp::Reason why;
      if (Reported(Tr("Speichern fehlgeschlagen"), path, mp::WriteOutputFile(path.toStdString(), text.data(), text.size(), &why), why))
        Saved(path);
    });
    traceWindow_->resize(640, 320);
  }
  traceView_->appendPlainText(line);
  // If the user closed the window, the next line opens it again with the earlier lines still in
  // it.
  if (!traceWindow_->isVisible()) traceWindow_->show();
}

// Each action by its name, as the tests find it.
void MainWindow::NameActions() {
  // Object names stay the same in both languages, unlike the captions. The table is read once, so
  // the actions in it must exist before this call.
  const std::pair<QAction*, const char*> named[] = {
      {ActionNew, "ActionNew"}, {ActionLoad, "ActionLoad"}, {ActionSave, "ActionSave"}, {ActionImage, "ActionImage"},
      {ActionRecord, "ActionRecord"}, {ActionExport, "ActionExport"}, {ActionQuit, "ActionQuit"},
      {ActionGuide, "ActionGuide"}, {ActionAbout, "ActionAbout"}, {ActionVisibleOnly, "ActionVisibleOnly"},
      {ActionSession, "ActionSession"}, {ActionPlay, "ActionPlay"}, {ActionExamplesAtStart, "ActionExamplesAtStart"},
      {ActionGerman, "ActionGerman"}, {ActionEnglish, "ActionEnglish"}, {ActionScale100, "ActionScale100"},
      {ActionScale150, "ActionScale150"}, {ActionScale200, "ActionScale200"}, {ActionScaleFit, "ActionScaleFit"}};
  for (const auto& [action, name] : named) action->setObjectName(name);
}

bool MainWindow::OffersExamplesAtStart() const { return ActionExamplesAtStart->isChecked(); }

// The menu's check mark is itself the stored choice; SaveSettings and RestoreSettings read and set
// the same mark.
void MainWindow::SetOfferExamplesAtStart(bool on) { ActionExamplesAtStart->setChecked(on); }

void MainWindow::FitToScreen() {
  // Open at the size that shows the whole panel, within the screen and room
  // for a window manager's frame and title.
  const QRect screen = this->screen()->availableGeometry();
  // On an available screen of 1920 × 1080 the window opens at most 1896 wide and 1020 high,
  // however much the panel asks for.
  resize(std::min(Plate->width() + Panel->minimumSizeHint().width() + 4, screen.width() - 24),
         std::min(sizeHint().height(), screen.height() - 60));
}

// Ends a session still being recorded if the window goes without a closeEvent. Plate can still be
// used in this body, because Qt deletes child widgets later, in the base class's destructor.
MainWindow::~MainWindow() {
  if (Recording()) StopSession();
  mp::Reason why;
  video_.Close(why);
}

void MainWindow::CreateMenus() {
  // Menus and entries are made with an empty text and then given their words, so that the German
  // source is stored on them and a later switch of language reaches them.
  QMenu* file = Worded(menuBar()->addMenu(QString()), "&Datei");
  ActionNew = Worded(file->addAction(QString(), QKeySequence::New, this, [this] { NewPlate(); }), "Neu");
  ActionLoad = FileAction(file, "Laden…", QKeySequence::Open,
                          {"Zustand laden", "MovePlate-Zustand (*.mpstate);;Alle Dateien (*)", false},
                          [this](const QString& path) { LoadFrom(path); });
  // Gives back a function, not a name: the step count and the language are read when the entry is
  // chosen. At step 1200 "platte" and "mpstate" give "platte-1200.mpstate". The two pointers are
  // kept, so they must be literals.
  const auto atStep = [this](const char* stem, const char* extension) {
    return [this, stem, extension] { return QString("%1-%2.%3").arg(Tr(stem)).arg(Plate->Plate().Stats().steps).arg(extension); };
  };
  ActionSave = FileAction(file, "Speichern…", QKeySequence::Save,
                          {"Zustand speichern", "MovePlate-Zustand (*.mpstate)", true, atStep("platte", "mpstate")},
                          [this](const QString& path) { SaveTo(path); });
  file->addSeparator();
  ActionImage = FileAction(file, "Bild speichern…", QKeySequence(Qt::CTRL | Qt::Key_E),
                           {"Bild speichern", "PNG-Bild (*.png)", true, atStep("bild", "png")},
                           [this](const QString& path) { SaveImageTo(path); });
  // Recording and sessions: the same entry stops what it started.
  ActionRecord = FileAction(file, "Video aufnehmen…", QKeySequence(Qt::CTRL | Qt::Key_R),
                            {"Video aufnehmen", "MP4-Video (*.mp4)", true, atStep("video", "mp4")},
                            [this](const QString& path) { StartRecording(path); },
                            [this] { return video_.IsOpen() && (StopRecording(), true); });
  ActionExport = FileAction(file, "Daten exportieren…", QKeySequence(Qt::CTRL | Qt::Key_D),
                            {"Daten exportieren", "CSV-Datei (*.csv)", true, atStep("daten", "csv")},
                            [this](const QString& path) { ExportTo(path); });
  file->addSeparator();
  // The last function stops a running session. Its comma expression is true even if stopping
  // failed, so that no file dialog follows in either case.
  ActionSession = FileAction(file, "Sitzung aufzeichnen…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                             {"Sitzung aufzeichnen", "MovePlate-Szenario (*.mps)", true, [] { return Tr("sitzung.mps"); }},
                             [this](const QString& path) { StartSession(path); },
                             [this] { return Recording() && (StopSession(), true); });
  ActionPlay = FileAction(file, "Szenario abspielen…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                          {"Szenario abspielen", "MovePlate-Szenario (*.mps);;Alle Dateien (*)", false},
                          [this](const QString& path) { PlayFile(path); });
  file->addSeparator();
  // Quitting closes the window, so closeEvent can still refuse it.
  ActionQuit = Worded(file->addAction(QString(), QKeySequence::Quit, this, &QWidget::close), "Beenden");
  // The experiment menu gets two functions for what it needs of this window: asking for a file,
  // and playing a run on the plate.
  Experiments = new ExperimentMenu(
      Worded(menuBar()->addMenu(QString()), "E&xperiment"), Plate,
      [this](const QString& title, const QString& filter, bool save) { return AskForFile(title, filter, save); },
      [this](std::vector<mp::Command> commands) { Replay(std::move(commands)); });
  // The menus stand in the bar in the order of these calls: examples and view after the experiment
  // menu, help at the end.
  CreateExamplesMenu();
  CreateViewMenu();
  QMenu* help = Worded(menuBar()->addMenu(QString()), "&Hilfe");
  ActionGuide = Worded(help->addAction(QString(), QKeySequence::HelpContents, this, [this] { ShowGuide(); }), "Kurzanleitung");
  // The text is fetched when the entry is chosen and so is in the language of that moment.
  ActionAbout = Worded(help->addAction(QString(), this, [this] { QMessageBox::about(this, Tr("Über MovePlate"), AboutText()); }),
                       "Über");
}

// Makes an entry that asks for a file and passes the path to act. With instead given, that
// function is tried first; if it returns true the entry has done its work, which lets one entry
// both start and stop a recording.
QAction* MainWindow::FileAction(QMenu* menu, const char* caption, const QKeySequence& keys, const FileAsk& ask,
                                std::function<void(const QString&)> act, std::function<bool()> instead) {
  QAction* action = Worded(menu->addAction(QString()), caption);
  if (!keys.isEmpty()) action->setShortcut(keys);
  // The lambda keeps its own copy of ask and takes over both functions, because callers pass
  // temporaries that are gone once the menu is built.
  connect(action, &QAction::triggered, this, [this, ask, act = std::move(act), instead = std::move(instead)] {
    if (instead && instead()) return;
    proposedName = ask.propose ? ask.propose() : QString();
    QString path = AskForFile(Tr(ask.title), Tr(ask.filter), ask.save);
    // Tested before the extension is added, since a cancelled dialog must not turn into a name
    // made of the extension alone.
    if (path.isEmpty()) return;
    if (ask.save) path = WithExtension(path, Tr(ask.filter));
    // Remembered before act runs, so the next dialog opens in this folder even if the file could
    // not be read or written.
    lastFolder_ = QFileInfo(path).absolutePath();
    act(path);
  });
  return action;
}

void MainWindow::CreateExamplesMenu() {
  QMenu* menu = menuBar()->addMenu(QString());
  SetWords(menu, "&Beispiele");
  const std::vector<Example>& library = Examples();
  for (std::size_t k = 0; k < library.size(); ++k) {
    QAction* open = menu->addAction(QString());
    // Named after the scenario's file, so a file "beispiel.mps" gives "Beispiel_beispiel" in both
    // languages, although the title changes.
    open->setObjectName("Beispiel_" + QFileInfo(library[k].file).baseName());
    // The index is captured by value and is the example's position in Examples(), which is what
    // OpenExample expects.
    connect(open, &QAction::triggered, this, [this, k] { OpenExample(static_cast<int>(k)); });
    ActionExamples << open;
  }
  // The titles come from the examples, which bring both languages, so they are not stored with
  // SetWords and must be set again on Changed. This relies on ActionExamples having the same order
  // as Examples().
  const auto name = [this] {
    for (int k = 0; k < ActionExamples.size(); ++k)
      ActionExamples[k]->setText(Examples()[static_cast<std::size_t>(k)].In(CurrentLanguage()).title);
  };
  name();
  connect(&LanguageNotice::Instance(), &LanguageNotice::Changed, this, name);
  menu->addSeparator();
  ActionExamplesAtStart = menu->addAction(QString());
  SetWords(ActionExamplesAtStart, "Beispiele beim Start anbieten");
  ActionExamplesAtStart->setCheckable(true);
  // Offered by default; RestoreSettings puts the saved choice in its place.
  ActionExamplesAtStart->setChecked(true);
}

void MainWindow::CreateViewMenu() {
  QMenu* view = menuBar()->addMenu(QString());
  SetWords(view, "&Ansicht");
  ActionVisibleOnly = view->addAction(QString());
  SetWords(ActionVisibleOnly, "Nur sichtbare Bilder zeichnen");
  ActionVisibleOnly->setCheckable(true);
  SetTip(ActionVisibleOnly, "Die Schritte laufen weiter; gezeichnet wird nur, was der Bildschirm zeigen kann");
  connect(ActionVisibleOnly, &QAction::toggled, this, [this](bool on) { Plate->SetVisibleOnly(on); });
  QMenu* language = view->addMenu(QString());
  SetWords(language, "&Sprache");
  // An action group is exclusive by default: checking one language takes the mark off the other.
  // The sizes below work the same way.
  auto* languages = new QActionGroup(this);
  const auto choice = [&](QMenu* menu, QActionGroup* group, const char* words) {
    QAction* a = menu->addAction(QString());
    SetWords(a, words);
    a->setCheckable(true);
    group->addAction(a);
    return a;
  };
  // Each language names itself in its own words.
  ActionGerman = choice(language, languages, "&Deutsch");
  ActionEnglish = choice(language, languages, "&English");
  ActionGerman->setChecked(true);
  // Connected to triggered, which fires for the user's choice and not for setChecked. SetLanguage
  // and SetScale can therefore set the marks themselves without being called again.
  connect(ActionGerman, &QAction::triggered, this, [this] { SetLanguage(Language::German); });
  connect(ActionEnglish, &QAction::triggered, this, [this] { SetLanguage(Language::English); });
  QMenu* size = view->addMenu(QString());
  SetWords(size, "&Größe");
  auto* sizes = new QActionGroup(this);
  ActionScale100 = choice(size, sizes, "&100 %");
  ActionScale150 = choice(size, sizes, "1&50 %");
  ActionScale200 = choice(size, sizes, "&200 %");
  ActionScaleFit = choice(size, sizes, "&passend");
  ActionScale100->setChecked(true);
  connect(ActionScale100, &QAction::triggered, this, [this] { SetScale(1.0); });
  connect(ActionScale150, &QAction::triggered, this, [this] { SetScale(1.5); });
  connect(ActionScale200, &QAction::triggered, this, [this] { SetScale(2.0); });
  // A scale of 0.0 stands for "passend" and is kept as such; SetScale then works out the real
  // factor.
  connect(ActionScaleFit, &QAction::triggered, this, [this] { SetScale(0.0); });
}

void MainWindow::SetLanguage(Language language) {
  (language == Language::English ? ActionEnglish : ActionGerman)->setChecked(true);
  // Skipped when nothing changes, since a switch puts the text of all widgets again.
  if (language != CurrentLanguage()) SwitchLanguage(language);
}

double MainWindow::FittingScale() const {
  // The room left of the panel's narrowest width and between the bars.
  const QSize room = centralWidget()->size() - QSize(PanelArea->minimumWidth(), 0);
  // The smaller ratio wins so that the form fits both ways: 1.2 across and 0.9 down give 0.9.
  // Dividing by a double keeps the fraction that whole numbers would lose.
  const double scale = std::min(room.width() / double(PlateWindow::kLaidOutSize.width()),
                                room.height() / double(PlateWindow::kLaidOutSize.height()));
  // The form is shown at no less than half and no more than four times its size: a ratio of 0.3
  // becomes 0.5.
  return std::clamp(scale, 0.5, 4.0);
}

// Takes 0.0 for fitting or a fixed factor. Any factor other than 0.0, 1.5 and 2.0 puts the mark on
// 100 %, so callers pass one of the four the menu offers.
void MainWindow::SetScale(double scale) {
  chosenScale_ = scale;
  QAction* chosen = scale == 0.0 ? ActionScaleFit : scale == 1.5 ? ActionScale150 : scale == 2.0 ? ActionScale200 : ActionScale100;
  chosen->setChecked(true);
  const double shown = scale == 0.0 ? FittingScale() : scale;
  Plate->SetScale(shown);
  // Worked out from the laid-out size and not from the present one, so rounding does not add up
  // over several changes.
  Plate->setFixedSize(qRound(PlateWindow::kLaidOutSize.width() * shown), qRound(PlateWindow::kLaidOutSize.height() * shown));
  // The area takes the form's size where the window has room, and scrolls
  // where it has not.
  PlateArea->setMaximumSize(Plate->size());
  // When fitting, the scale follows from the window's size, so the method ends here without
  // resizing the window.
  if (scale == 0.0) {
    PlateArea->setMinimumSize(Plate->size());
    return;
  }
  // As much of the form as the screen has room for beside the panel's
  // narrowest width, and the window grown to show it.
  const QRect screen = this->screen()->availableGeometry();
  // What the window manager adds around the window. It is subtracted from the screen here and
  // again in the limit below.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize bars(0, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  const QSize room = screen.size() - frame - bars - QSize(PanelArea->minimumWidth(), 0);
  // boundedTo cuts width and height separately: a form of 1200 × 900 in a room of 1000 × 1000 gets
  // at least 1000 × 900 and scrolls sideways.
  PlateArea->setMinimumSize(Plate->size().boundedTo(room));
  // Once the layout has taken the new sizes.
  QTimer::singleShot(0, this, [this, screen, frame] {
    // A maximized window keeps its size; the plate area makes do with what is there.
    if (isMaximized()) return;
    // A hidden dock still reports a width but takes none, so it counts as 0.
    const int dock = ExampleDock->isVisible() ? ExampleDock->width() : 0;
    const QSize wanted(PlateArea->minimumWidth() + Panel->minimumSizeHint().width() + dock + 4, minimumSizeHint().height());
    // The window grows but does not shrink for a smaller scale, and the screen has the last word:
    // 900 wide with 1300 wanted and 1200 possible becomes 1200.
    resize(size().expandedTo(wanted).boundedTo(screen.size() - frame));
  });
}

// In fitting mode a new window size means a new scale. SetScale(0.0) returns before its own
// resize, so it does not ask for another window size from here.
void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (chosenScale_ == 0.0) SetScale(0.0);
}

bool MainWindow::OpenExample(int index) {
  // An index outside the library is refused quietly, without a box.
  if (index < 0 || index >= static_cast<int>(Examples().size())) return false;
  const Example& example = Examples()[static_cast<std::size_t>(index)];
  // An example still playing gives way to the next one; a scenario of the
  // user's, or a session being recorded, does not.
  if (examplePlaying_ < 0 || Recording())
    if (!MayPlay(Tr("Während eine Sitzung aufgezeichnet wird, lässt sich kein Beispiel öffnen."))) return false;
  // Parsed before the user is asked and before anything changes, so an example that cannot be read
  // leaves the plate and the text beside it as they were.
  mp::ParseResult parsed = mp::ParseScenario(example.Scenario().toStdString());
  if (!Reported(Tr("Beispiel öffnen fehlgeschlagen"), example.file, parsed.ok(), parsed.error)) return false;
  const int agents = Plate->Plate().Agents().Count();
  // An empty plate has nothing to lose, so the question is left out at 0 points.
  if (agents > 0 && !Confirm(Tr("Ein Beispiel beginnt auf einer neuen Platte: die %1 Punkte dieser Platte gehen verloren.\n"
                                "Beispiel „%2“ öffnen?")
                                 .arg(agents)
                                 .arg(example.In(CurrentLanguage()).title)))
    return false;
  // Two indices with different lives: example_ stays so that its text can be shown again in
  // another language, while examplePlaying_ goes back to -1 when play ends. Both are set before
  // ShowExampleText, which reads the first.
  example_ = examplePlaying_ = index;
  ShowExampleText();
  // It plays at full speed, then takes its own Tempo.
  Plate->SetTempoRate(0);
  StartPlay(std::move(parsed.commands), example.In(CurrentLanguage()).title);
  return true;
}

void MainWindow::ShowExampleText() {
  // No example has been opened yet; a change of language also leads here.
  if (example_ < 0) return;
  ExampleView->setHtml(Examples()[static_cast<std::size_t>(example_)].Html(CurrentLanguage()));
  if (!ExampleDock->isVisible()) {
    // The text takes room beside the panel where the screen has it.
    const int room = screen()->availableGeometry().right() - frameGeometry().right();
    // The window widens by what is free to its right, at most 300 pixels: with 220 free it grows
    // by 220, and the panel gives up the rest.
    if (!isMaximized() && room > 0) resize(width() + std::min(room, 300), height());
    ExampleDock->show();
    resizeDocks({ExampleDock}, {300}, Qt::Horizontal);
  }
}

// Meant for a window just built: the defaults given here match the state the constructor leaves,
// so empty settings change nothing.
void MainWindow::RestoreSettings(QSettings& settings) {
  SetLanguage(LanguageFromKey(settings.value("view/language", "de").toString()));
  ActionExamplesAtStart->setChecked(settings.value("start/examples", true).toBool());
  // The geometry comes before the scale, because SetScale works from the window's size when
  // fitting and grows it otherwise.
  if (settings.contains("window/geometry")) restoreGeometry(settings.value("window/geometry").toByteArray());
  const double scale = settings.value("view/scale", 1.0).toDouble();
  // 1.0 is already in place after construction. A stored number the menu does not offer, such as
  // 1.7, falls back to 1.0.
  if (scale != 1.0) SetScale(scale == 0.0 || scale == 1.5 || scale == 2.0 ? scale : 1.0);
}

void MainWindow::SaveSettings(QSettings& settings) const {
  settings.setValue("view/language", LanguageKey(CurrentLanguage()));
  // Stores the choice and not the factor shown: fitting is written as 0.0 and worked out afresh
  // for the next window.
  settings.setValue("view/scale", chosenScale_);
  settings.setValue("start/examples", ActionExamplesAtStart->isChecked());
  settings.setValue("window/geometry", saveGeometry());
}

// The window is built once; closing hides it, and the next call shows the same one and brings it
// to the front.
void MainWindow::ShowGuide() {
  // Beside the window, not in front of it: a newcomer reads and tries at once.
  if (!guide_) {
    guide_ = new QWidget(this, Qt::Window);
    guide_->setObjectName("Kurzanleitung");
    SetTitle(guide_, "Kurzanleitung");
    auto* text = new QTextBrowser(guide_);
    // Filled once here. A change of language later replaces the text through the connection made
    // in CreateExampleDock.
    text->setHtml(GuideText());
    auto* close = Worded(new QPushButton(guide_), "Schließen");
    connect(close, &QPushButton::clicked, guide_, &QWidget::close);
    auto* layout = new QVBoxLayout(guide_);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    PlaceBeside(guide_, this, QSize(560, 640));
  }
  guide_->show();
  guide_->raise();
}

// Shows a box for a failure that has a reason and passes ok on, so that it can stand in a
// condition. why is a reference: callers may fill it in the same argument list, because it is read
// here, after the arguments are evaluated. A failure with an empty reason returns false without a
// box.
bool MainWindow::Reported(const QString& failed, const QString& path, bool ok, const mp::Reason& why) {
  if (!ok && !why.Empty()) QMessageBox::warning(this, "MovePlate", failed + ": " + path + "\n" + LocalReason(why));
  return ok;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Asked before the session is stopped, so that a refused close leaves the recording running.
  if (!Experiments->MayClose()) {  // its runs would be lost: the user said no
    event->ignore();
    return;
  }
  // Remembers a session that could not be written; main asks SessionLost() and ends with status 1.
  if (Recording()) sessionLost_ = !StopSession();
  QMainWindow::closeEvent(event);
}

bool MainWindow::StartSession(const QString& path) {
  // A played scenario's steps are not the user's: the two do not mix.
  if (Plate->Playing()) {
    QMessageBox::warning(this, "MovePlate", Tr("Während ein Szenario abgespielt wird, lässt sich keine Sitzung aufzeichnen."));
    return false;
  }
  mp::Reason why;
  bool ok = false;
  // The lambda returns nothing, so the result comes out through ok and why, both captured by
  // reference.
  Plate->Guarded([&] { ok = session_.Open(path.toStdString(), Plate->Plate(), why); });
  if (!Reported(Tr("Sitzung aufzeichnen fehlgeschlagen"), path, ok, why)) return false;
  // The plate gets the session once it is open, and not on failure. It holds a pointer to this
  // window's member until StopSession takes it back.
  Plate->RecordInto(&session_);
  SetWords(ActionSession, "Sitzungsaufzeichnung beenden");
  ShowRecording();
  statusBar()->showMessage(Tr("Sitzung wird aufgezeichnet: ") + QFileInfo(path).fileName());
  return true;
}

bool MainWindow::StopSession() {
  mp::Reason why;
  // Read before Close, for the messages that follow it.
  const QString path = QString::fromStdString(session_.Path());
  // Taken from the plate before the file is finished, so no further command is sent to a session
  // being closed.
  Plate->RecordInto(nullptr);
  // The caption goes back whether or not the file could be written: the recording is over in both
  // cases, and Reported tells about a failure.
  SetWords(ActionSession, "Sitzung aufzeichnen…");
  const bool ok = session_.Close(Plate->Plate(), why);
  ShowRecording();
  if (ok) statusBar()->showMessage(Tr("Sitzung gespeichert: ") + QFileInfo(path).fileName());
  return Reported(Tr("Sitzung aufzeichnen fehlgeschlagen"), path, ok, why);
}

// True when neither a recording nor a scenario is running; otherwise the user is told why not. The
// text for the recording comes from the caller, since an example, a file and a run are worded
// differently.
bool MainWindow::MayPlay(const QString& whileRecording) {
  if (!Recording() && !Plate->Playing()) return true;
  QMessageBox::warning(this, "MovePlate", Recording() ? whileRecording : Tr("Es wird schon ein Szenario abgespielt."));
  return false;
}

void MainWindow::StartPlay(std::vector<mp::Command> commands, const QString& name) {
  // Kept for the progress and closing messages, which appear long after this call.
  playing_ = name;
  // There is no view until a scenario has printed something. Clearing it keeps the lines of two
  // scenarios apart.
  if (traceView_) traceView_->clear();
  Plate->Play(std::move(commands));  // on a new plate, as in the runner
  SetWords(ActionPlay, "Szenario abspielen… (läuft)");
  // Shows the start at once instead of waiting for the timer's next tick.
  ShowPlayProgress();
}

// Reads, parses and asks before it touches the plate: each refusal returns false and leaves the
// present points in place.
bool MainWindow::PlayFile(const QString& path) {
  if (!MayPlay(Tr("Während eine Sitzung aufgezeichnet wird, lässt sich kein Szenario abspielen."))) return false;
  std::string text;
  mp::Reason why;
  if (!Reported(Tr("Abspielen fehlgeschlagen"), path, mp::ReadScenarioFile(path.toStdString(), text, why), why))
    return false;
  mp::ParseResult parsed = mp::ParseScenario(text);
  if (!Reported(Tr("Abspielen fehlgeschlagen"), path, parsed.ok(), parsed.error)) return false;
  mp::LoadBesideScenario(parsed.commands, path.toStdString());
  // As with the examples, the question is asked when there are points to lose.
  const int agents = Plate->Plate().Agents().Count();
  if (agents > 0 &&
      !Confirm(Tr("Ein Szenario beginnt auf einer neuen Platte: die %1 Punkte dieser Platte gehen verloren.\n"
                  "Szenario „%2“ abspielen?")
                   .arg(agents)
                   .arg(QFileInfo(path).fileName())))
    return false;
  StartPlay(std::move(parsed.commands), QFileInfo(path).fileName());
  return true;
}

// For the experiment menu: the commands are there already, so nothing is read or parsed. The
// points on the plate are replaced without a question, unlike in PlayFile.
bool MainWindow::Replay(std::vector<mp::Command> commands) {
  if (!MayPlay(Tr("Während eine Sitzung aufgezeichnet wird, lässt sich kein Lauf abspielen."))) return false;
  StartPlay(std::move(commands), Tr("Lauf des Experiments"));
  return true;
}

void MainWindow::NewPlate() {
  // A running scenario owns the plate, so the entry does nothing meanwhile.
  if (Plate->Playing()) return;
  // Written into the session as a command, so that a replay starts anew at the same place.
  if (Recording()) session_.Record(mp::Command::Of(mp::Op::Reset));
  Plate->Guarded([this] { Plate->Plate().Reset(); });
  StartedAgain();
  Plate->Sync();
}

// Called after the plate was replaced, by New, by loading or by a scenario. The old history and
// the inspected index belong to points that are gone; -1 selects none.
void MainWindow::StartedAgain() {
  Panel->Clear();
  Plate->Inspect(-1);
}

void MainWindow::AfterStep() {
  // Sampled at each step and not at each redraw, so the history does not depend on the timer.
  Panel->Sample();
  // The counter moves only while a video is open. With stepsPerFrame at 10, steps 10, 20 and 30
  // give a picture; the divisor must not be 0.
  if (!video_.IsOpen() || ++stepsRecorded_ % stepsPerFrame != 0) return;
  mp::Reason why;
  const QString path = QString::fromStdString(video_.Path());
  Reported(Tr("Aufnahme fehlgeschlagen"), path, video_.Add(Plate->Plate().Image().Bits(), why), why);
  ShowRecording();
  // IsOpen is asked again after Add, so the entry offers a new recording if the video is no longer
  // open.
  SetWords(ActionRecord, video_.IsOpen() ? "Videoaufnahme beenden" : "Video aufnehmen…");
}

bool MainWindow::LoadFrom(const QString& path) {
  mp::Reason why;
  bool ok = false;
  Plate->Guarded([&] { ok = mp::LoadState(Plate->Plate(), path.toStdString(), why); });
  if (!Reported(Tr("Laden fehlgeschlagen"), path, ok, why)) return false;
  // Recorded after the load succeeded, so a file that failed to load does not become part of the
  // session.
  if (Recording()) session_.Load(path.toStdString(), Plate->Plate());
  StartedAgain();
  Plate->Sync();
  return true;
}

bool MainWindow::SaveTo(const QString& path) {
  mp::Reason why;
  const bool ok = Reported(Tr("Speichern fehlgeschlagen"), path, mp::SaveState(Plate->Plate(), path.toStdString(), why), why);
  if (ok) Saved(path);
  return ok;
}

// Writes the plate's own bitmap, the same one a video takes its pictures from, and not a picture
// of the window.
bool MainWindow::SaveImageTo(const QString& path) {
  mp::Reason why;
  const bool ok =
      Reported(Tr("Bild speichern fehlgeschlagen"), path, mp::WritePng(Plate->Plate().Image(), path.toStdString(), &why), why);
  if (ok) Saved(path);
  return ok;
}

bool MainWindow::ExportTo(const QString& path) {
  // The whole table is built in memory first and written in one go.
  const std::string csv = Panel->Csv();
  mp::Reason why;
  const bool ok =
      Reported(Tr("Export fehlgeschlagen"), path, mp::WriteOutputFile(path.toStdString(), csv.data(), csv.size(), &why), why);
  if (ok) Saved(path);
  return ok;
}

void MainWindow::Saved(const QString& path) { statusBar()->showMessage(Tr("Gespeichert: ") + QFileInfo(path).fileName()); }

void MainWindow::ShowPlayProgress() {
  // Does nothing between scenarios, so the timer does not overwrite messages such as
  // "Gespeichert". A progress of 0.426 is shown as 43 %.
  if (Plate->Playing())
    statusBar()->showMessage(Tr("Szenario läuft: %1 – %2 %").arg(playing_).arg(qRound(100 * Plate->PlayProgress())));
}

bool MainWindow::StartRecording(const QString& path) {
  mp::Reason why;
  // Width and height are handed over once, when the video is opened.
  const mp::Bitmap& image = Plate->Plate().Image();
  if (!Reported(Tr("Aufnahme fehlgeschlagen"), path, video_.Open(path.toStdString(), image.Width(), image.Height(), 30, why), why))
    return false;
  stepsRecorded_ = 0;
  // Read when the recording starts: a change in the panel applies from the next video on. With 5,
  // a hundred steps give 20 pictures.
  stepsPerFrame = Panel->stepsPerFrame->value();
  SetWords(ActionRecord, "Videoaufnahme beenden");
  ShowRecording();
  statusBar()->showMessage(Tr("Video wird aufgenommen: ") + QFileInfo(path).fileName());
  return true;
}

bool MainWindow::StopRecording() {
  mp::Reason why;
  const QString path = QString::fromStdString(video_.Path());
  // Path and count are taken before Close, for the message after it.
  const std::int64_t frames = video_.Frames();
  const bool ok = Reported(Tr("Aufnahme fehlgeschlagen"), path, video_.Close(why), why);
  SetWords(ActionRecord, "Video aufnehmen…");
  ShowRecording();
  if (ok) statusBar()->showMessage(Tr("Video gespeichert: %1 (%2 Bilder)").arg(QFileInfo(path).fileName()).arg(frames));
  return ok;
}

// Builds the label from the present state, so it can be called after any start, stop or new
// picture. With a video and a session both running it has two lines, with neither it is empty.
void MainWindow::ShowRecording() {
  QStringList lines;
  if (video_.IsOpen()) lines << Tr("Video: %1 Bilder").arg(video_.Frames());
  if (Recording()) lines << Tr("Sitzung wird aufgezeichnet: ") + QFileInfo(QString::fromStdString(session_.Path())).fileName();
  Panel->recordingLabel->setText(lines.join("\n"));
}
