#include "main_window.h"

#include <QApplication>
#include <QDir>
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

#include "experiment_menu.h"
#include "plate/series.h"
#include "plate/state_file.h"
#include "german.h"
#include "plate_window.h"
#include "script/parse.h"
#include "script/script_input.h"
#include "plot_panel.h"
#include "io/output_file.h"
#include "raster/png.h"
#include "widgets.h"

namespace {

QString DefaultAsk(QWidget* parent, const QString& title, const QString& filter, bool save, const QString& start) {
  return save ? QFileDialog::getSaveFileName(parent, title, start, filter)
              : QFileDialog::getOpenFileName(parent, title, start, filter);
}

// A name typed without an extension takes the one the dialog's filter names
// ("MovePlate-Zustand (*.mpstate)"), unless it names a file that is there.
QString WithExtension(const QString& path, const QString& filter) {
  static const QRegularExpression pattern("\\*(\\.[A-Za-z0-9]+)");
  const QRegularExpressionMatch match = pattern.match(filter);
  if (!match.hasMatch() || !QFileInfo(path).suffix().isEmpty() || QFileInfo::exists(path)) return path;
  return path + match.captured(1);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainWindow");
  setWindowTitle("MovePlate");
  auto* central = new QWidget(this);
  TakePlateLook(central);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Plate = new PlateWindow(central);
  Plate->setFixedSize(Plate->size());
  Panel = new PlotPanel(central, Plate->Plate(), Plate->Clusters());
  // On a small screen the panel scrolls beside the plate, which keeps its
  // pixels; on a large one it grows.
  PanelArea = new QScrollArea(central);
  PanelArea->setObjectName("PanelArea");
  PanelArea->setWidget(Panel);
  PanelArea->setWidgetResizable(true);
  PanelArea->setFrameShape(QFrame::NoFrame);
  PanelArea->setMinimumWidth(200);
  TakePlateLook(PanelArea);
  layout->addWidget(Plate, 0, Qt::AlignTop);
  layout->addWidget(PanelArea, 1);
  setCentralWidget(central);
  AskForFile = [this](const QString& title, const QString& filter, bool save) {
    return DefaultAsk(this, title, filter, save, save ? QDir(lastFolder_).filePath(ProposedName) : lastFolder_);
  };
  Confirm = [this](const QString& question) {
    return QMessageBox::question(this, "MovePlate", question) == QMessageBox::Yes;
  };
  lastFolder_ = QDir::currentPath();
  statusBar()->setSizeGripEnabled(false);
  CreateMenus();
  connect(Plate, &PlateWindow::PlayedCommand, this, [this](mp::Op op) {
    if (op == mp::Op::Reset || op == mp::Op::Load) StartedAgain();
  });
  connect(Plate, &PlateWindow::InspectedChanged, Panel, &PlotPanel::ShowAgent);
  connect(Plate, &PlateWindow::PlayEnded, this, [this](const mp::Reason& problem) {
    ActionPlay->setText("Szenario abspielen…");
    statusBar()->showMessage(problem.Empty() ? QString("Szenario zu Ende: %1, Schritt %2").arg(playing_).arg(Plate->Plate().Stats().Steps)
                                             : QString("Szenario abgebrochen: %1").arg(playing_));
    if (!problem.Empty())
      QMessageBox::warning(this, "MovePlate", "Abspielen abgebrochen:\n" + GermanReason(problem));
  });
  connect(Plate, &PlateWindow::TraceLine, this, [this](const QString& line) {
    if (!traceWindow_) {
      traceWindow_ = new QWidget(this, Qt::Window);
      traceWindow_->setObjectName("Szenarioausgabe");
      traceWindow_->setWindowTitle("Szenario-Ausgabe");
      traceView_ = new QPlainTextEdit(traceWindow_);
      traceView_->setReadOnly(true);
      traceView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      auto* save = new QPushButton("Ausgabe speichern…", traceWindow_);
      auto* layout = new QVBoxLayout(traceWindow_);
      layout->addWidget(traceView_);
      layout->addWidget(save, 0, Qt::AlignRight);
      connect(save, &QPushButton::clicked, this, [this] {
        ProposedName = "ausgabe.txt";
        const QString path = WithExtension(AskForFile("Ausgabe speichern", "Text (*.txt)", true), "Text (*.txt)");
        if (path.isEmpty()) return;
        const std::string text = traceView_->toPlainText().toStdString() + "\n";
        mp::Reason why;
        if (Reported("Speichern fehlgeschlagen", path, mp::WriteOutputFile(path.toStdString(), text.data(), text.size(), &why), why))
          Saved(path);
      });
      traceWindow_->resize(640, 320);
    }
    traceView_->appendPlainText(line);
    if (!traceWindow_->isVisible()) traceWindow_->show();
  });
  connect(Plate, &PlateWindow::Stepped, this, &MainWindow::AfterStep);
  connect(Plate, &PlateWindow::PlateReset, this, &MainWindow::StartedAgain);
  connect(Panel->ExportButton, &QPushButton::clicked, ActionExport, &QAction::trigger);
  connect(Panel->SeedField, &QLineEdit::editingFinished, this, [this] {
    std::uint32_t seed = 0;
    if (Panel->TakeSeed(seed) && !Plate->Playing()) {
      if (Recording()) session_.Record(mp::Command::SeedTo(seed));
      Plate->Plate().SetSeed(seed);
    }
    Panel->Refresh();
  });
  // The panel redraws ten times a second at most, whatever the step rate.
  connect(&refresh_, &QTimer::timeout, Panel, &PlotPanel::Refresh);
  connect(&refresh_, &QTimer::timeout, this, &MainWindow::ShowPlayProgress);
  refresh_.start(100);
  // Open at the size that shows the whole panel, within the screen and room
  // for a window manager's frame and title.
  const QRect screen = this->screen()->availableGeometry();
  resize(std::min(Plate->width() + Panel->minimumSizeHint().width() + 4, screen.width() - 24),
         std::min(sizeHint().height(), screen.height() - 60));
}

MainWindow::~MainWindow() {
  if (Recording()) StopSession();
  mp::Reason why;
  video_.Close(why);
}

void MainWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&Datei");
  ActionNew = file->addAction("Neu", QKeySequence::New, this, [this] { NewPlate(); });
  ActionLoad = FileAction(file, "Laden…", QKeySequence::Open,
                          {"Zustand laden", "MovePlate-Zustand (*.mpstate);;Alle Dateien (*)", false},
                          [this](const QString& path) { LoadFrom(path); });
  const auto atStep = [this](const char* stem, const char* extension) {
    return [this, stem, extension] { return QString("%1-%2.%3").arg(stem).arg(Plate->Plate().Stats().Steps).arg(extension); };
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
  ActionSession = FileAction(file, "Sitzung aufzeichnen…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                             {"Sitzung aufzeichnen", "MovePlate-Szenario (*.mps)", true, [] { return QString("sitzung.mps"); }},
                             [this](const QString& path) { StartSession(path); },
                             [this] { return Recording() && (StopSession(), true); });
  ActionPlay = FileAction(file, "Szenario abspielen…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                          {"Szenario abspielen", "MovePlate-Szenario (*.mps);;Alle Dateien (*)", false},
                          [this](const QString& path) { PlayFile(path); });
  file->addSeparator();
  ActionQuit = file->addAction("Beenden", QKeySequence::Quit, this, &QWidget::close);
  Experiments = new ExperimentMenu(
      menuBar()->addMenu("E&xperiment"), Plate,
      [this](const QString& title, const QString& filter, bool save) { return AskForFile(title, filter, save); },
      [this](std::vector<mp::Command> commands) { Replay(std::move(commands)); });
  QMenu* view = menuBar()->addMenu("&Ansicht");
  ActionVisibleOnly = view->addAction("Nur sichtbare Bilder zeichnen");
  ActionVisibleOnly->setCheckable(true);
  ActionVisibleOnly->setToolTip("Die Schritte laufen weiter; gezeichnet wird nur, was der Bildschirm zeigen kann");
  connect(ActionVisibleOnly, &QAction::toggled, this, [this](bool on) { Plate->SetVisibleOnly(on); });
  QMenu* help = menuBar()->addMenu("&Hilfe");
  ActionGuide = help->addAction("Kurzanleitung", QKeySequence::HelpContents, this, [this] { ShowGuide(); });
  ActionAbout = help->addAction("Über", this, [this] {
    QMessageBox::about(this, "Über MovePlate", AboutText());
  });
}

QAction* MainWindow::FileAction(QMenu* menu, const QString& caption, const QKeySequence& keys, const FileAsk& ask,
                                std::function<void(const QString&)> act, std::function<bool()> instead) {
  QAction* action = menu->addAction(caption);
  if (!keys.isEmpty()) action->setShortcut(keys);
  connect(action, &QAction::triggered, this, [this, ask, act = std::move(act), instead = std::move(instead)] {
    if (instead && instead()) return;
    ProposedName = ask.propose ? ask.propose() : QString();
    QString path = AskForFile(ask.title, ask.filter, ask.save);
    if (path.isEmpty()) return;
    if (ask.save) path = WithExtension(path, ask.filter);
    lastFolder_ = QFileInfo(path).absolutePath();
    act(path);
  });
  return action;
}

void MainWindow::ShowGuide() {
  // Beside the window, not in front of it: a newcomer reads and tries at once.
  if (!guide_) {
    guide_ = new QWidget(this, Qt::Window);
    guide_->setObjectName("Kurzanleitung");
    guide_->setWindowTitle("Kurzanleitung");
    auto* text = new QTextBrowser(guide_);
    text->setHtml(GuideText());
    auto* close = new QPushButton("Schließen", guide_);
    connect(close, &QPushButton::clicked, guide_, &QWidget::close);
    auto* layout = new QVBoxLayout(guide_);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    const QRect screen = this->screen()->availableGeometry();
    guide_->resize(std::min(560, screen.width() - 40), std::min(640, screen.height() - 80));
  }
  guide_->show();
  guide_->raise();
}

bool MainWindow::Reported(const QString& failed, const QString& path, bool ok, const mp::Reason& why) {
  if (!ok && !why.Empty()) QMessageBox::warning(this, "MovePlate", failed + ": " + path + "\n" + GermanReason(why));
  return ok;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!Experiments->MayClose()) {  // its runs would be lost: the user said no
    event->ignore();
    return;
  }
  if (Recording()) sessionLost_ = !StopSession();
  QMainWindow::closeEvent(event);
}

bool MainWindow::StartSession(const QString& path) {
  // A played scenario's steps are not the user's: the two do not mix.
  if (Plate->Playing()) {
    QMessageBox::warning(this, "MovePlate", "Während ein Szenario abgespielt wird, lässt sich keine Sitzung aufzeichnen.");
    return false;
  }
  mp::Reason why;
  bool ok = false;
  Plate->Guarded([&] { ok = session_.Open(path.toStdString(), Plate->Plate(), why); });
  if (!Reported("Sitzung aufzeichnen fehlgeschlagen", path, ok, why)) return false;
  Plate->RecordInto(&session_);
  ActionSession->setText("Sitzungsaufzeichnung beenden");
  ShowRecording();
  statusBar()->showMessage("Sitzung wird aufgezeichnet: " + QFileInfo(path).fileName());
  return true;
}

bool MainWindow::StopSession() {
  mp::Reason why;
  const QString path = QString::fromStdString(session_.Path());
  Plate->RecordInto(nullptr);
  ActionSession->setText("Sitzung aufzeichnen…");
  const bool ok = session_.Close(Plate->Plate(), why);
  ShowRecording();
  if (ok) statusBar()->showMessage("Sitzung gespeichert: " + QFileInfo(path).fileName());
  return Reported("Sitzung aufzeichnen fehlgeschlagen", path, ok, why);
}

bool MainWindow::MayPlay(const QString& whileRecording) {
  if (!Recording() && !Plate->Playing()) return true;
  QMessageBox::warning(this, "MovePlate", Recording() ? whileRecording : "Es wird schon ein Szenario abgespielt.");
  return false;
}

void MainWindow::StartPlay(std::vector<mp::Command> commands, const QString& name) {
  playing_ = name;
  if (traceView_) traceView_->clear();
  Plate->Play(std::move(commands));  // on a new plate, as in the runner
  ActionPlay->setText("Szenario abspielen… (läuft)");
  ShowPlayProgress();
}

bool MainWindow::PlayFile(const QString& path) {
  if (!MayPlay("Während eine Sitzung aufgezeichnet wird, lässt sich kein Szenario abspielen.")) return false;
  std::string text;
  mp::Reason why;
  if (!Reported("Abspielen fehlgeschlagen", path, mp::ReadScenarioFile(path.toStdString(), text, why), why))
    return false;
  mp::ParseResult parsed = mp::ParseScenario(text);
  if (!Reported("Abspielen fehlgeschlagen", path, parsed.ok(), parsed.error)) return false;
  mp::LoadBesideScenario(parsed.commands, path.toStdString());
  const int agents = Plate->Plate().Agents().Count();
  if (agents > 0 &&
      !Confirm(QString("Ein Szenario beginnt auf einer neuen Platte: die %1 Punkte dieser Platte gehen verloren.\n"
                       "Szenario „%2“ abspielen?")
                   .arg(agents)
                   .arg(QFileInfo(path).fileName())))
    return false;
  StartPlay(std::move(parsed.commands), QFileInfo(path).fileName());
  return true;
}

bool MainWindow::Replay(std::vector<mp::Command> commands) {
  if (!MayPlay("Während eine Sitzung aufgezeichnet wird, lässt sich kein Lauf abspielen.")) return false;
  StartPlay(std::move(commands), "Lauf des Experiments");
  return true;
}

void MainWindow::NewPlate() {
  if (Plate->Playing()) return;
  if (Recording()) session_.Record(mp::Command::Of(mp::Op::Reset));
  Plate->Guarded([this] { Plate->Plate().Reset(); });
  StartedAgain();
  Plate->Sync();
}

void MainWindow::StartedAgain() {
  Panel->Clear();
  Plate->Inspect(-1);
}

void MainWindow::AfterStep() {
  Panel->Sample();
  if (!video_.IsOpen() || ++stepsRecorded_ % StepsPerFrame != 0) return;
  mp::Reason why;
  const QString path = QString::fromStdString(video_.Path());
  Reported("Aufnahme fehlgeschlagen", path, video_.Add(Plate->Plate().Image().Bits(), why), why);
  ShowRecording();
  ActionRecord->setText(video_.IsOpen() ? "Videoaufnahme beenden" : "Video aufnehmen…");
}

bool MainWindow::LoadFrom(const QString& path) {
  mp::Reason why;
  bool ok = false;
  Plate->Guarded([&] { ok = mp::LoadState(Plate->Plate(), path.toStdString(), why); });
  if (!Reported("Laden fehlgeschlagen", path, ok, why)) return false;
  if (Recording()) session_.Load(path.toStdString(), Plate->Plate());
  StartedAgain();
  Plate->Sync();
  return true;
}

bool MainWindow::SaveTo(const QString& path) {
  mp::Reason why;
  const bool ok = Reported("Speichern fehlgeschlagen", path, mp::SaveState(Plate->Plate(), path.toStdString(), why), why);
  if (ok) Saved(path);
  return ok;
}

bool MainWindow::SaveImageTo(const QString& path) {
  mp::Reason why;
  const bool ok =
      Reported("Bild speichern fehlgeschlagen", path, mp::WritePng(Plate->Plate().Image(), path.toStdString(), &why), why);
  if (ok) Saved(path);
  return ok;
}

bool MainWindow::ExportTo(const QString& path) {
  const std::string csv = Panel->Csv();
  mp::Reason why;
  const bool ok =
      Reported("Export fehlgeschlagen", path, mp::WriteOutputFile(path.toStdString(), csv.data(), csv.size(), &why), why);
  if (ok) Saved(path);
  return ok;
}

void MainWindow::Saved(const QString& path) { statusBar()->showMessage("Gespeichert: " + QFileInfo(path).fileName()); }

void MainWindow::ShowPlayProgress() {
  if (Plate->Playing())
    statusBar()->showMessage(QString("Szenario läuft: %1 – %2 %").arg(playing_).arg(qRound(100 * Plate->PlayProgress())));
}

bool MainWindow::StartRecording(const QString& path) {
  mp::Reason why;
  const mp::Bitmap& image = Plate->Plate().Image();
  if (!Reported("Aufnahme fehlgeschlagen", path, video_.Open(path.toStdString(), image.Width(), image.Height(), 30, why), why))
    return false;
  stepsRecorded_ = 0;
  StepsPerFrame = Panel->StepsPerFrame->value();
  ActionRecord->setText("Videoaufnahme beenden");
  ShowRecording();
  statusBar()->showMessage("Video wird aufgenommen: " + QFileInfo(path).fileName());
  return true;
}

bool MainWindow::StopRecording() {
  mp::Reason why;
  const QString path = QString::fromStdString(video_.Path());
  const std::int64_t frames = video_.Frames();
  const bool ok = Reported("Aufnahme fehlgeschlagen", path, video_.Close(why), why);
  ActionRecord->setText("Video aufnehmen…");
  ShowRecording();
  if (ok) statusBar()->showMessage(QString("Video gespeichert: %1 (%2 Bilder)").arg(QFileInfo(path).fileName()).arg(frames));
  return ok;
}

void MainWindow::ShowRecording() {
  QStringList lines;
  if (video_.IsOpen()) lines << QString("Video: %1 Bilder").arg(video_.Frames());
  if (Recording()) lines << "Sitzung wird aufgezeichnet: " + QFileInfo(QString::fromStdString(session_.Path())).fileName();
  Panel->RecordingLabel->setText(lines.join("\n"));
}
