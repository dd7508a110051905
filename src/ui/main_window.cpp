#include "main_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>

#include "plate/series.h"
#include "plate/state_file.h"
#include "german.h"
#include "plate_window.h"
#include "script_input.h"
#include "plot_panel.h"
#include "io/output_file.h"
#include "raster/png.h"
#include "widgets.h"

namespace {

QString DefaultAsk(QWidget* parent, const QString& title, const QString& filter, bool save) {
  return save ? QFileDialog::getSaveFileName(parent, title, QString(), filter)
              : QFileDialog::getOpenFileName(parent, title, QString(), filter);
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
  Panel = new PlotPanel(central, Plate->Plate());
  layout->addWidget(Plate, 0, Qt::AlignTop);
  layout->addWidget(Panel, 1);
  setCentralWidget(central);
  AskForFile = [this](const QString& title, const QString& filter, bool save) {
    return DefaultAsk(this, title, filter, save);
  };
  CreateMenus();
  Plate->AfterPlayedCommand = [this](mp::Op op) {
    if (op == mp::Op::Reset || op == mp::Op::Load) StartedAgain();
  };
  Plate->InspectedChanged = [this](int index) { Panel->ShowAgent(index); };
  Plate->PlayEnded = [this](const std::string& problem) {
    ActionPlay->setText("Szenario abspielen…");
    if (!problem.empty())
      QMessageBox::warning(this, "MovePlate", "Abspielen abgebrochen:\n" + GermanReason(problem));
  };
  Plate->AfterStep = [this] { AfterStep(); };
  Plate->AfterReset = [this] { StartedAgain(); };
  connect(Panel->ExportButton, &QPushButton::clicked, ActionExport, &QAction::trigger);
  connect(Panel->SeedField, &QLineEdit::editingFinished, this, [this] {
    std::uint32_t seed = 0;
    if (Panel->TakeSeed(seed) && !Plate->Playing()) {
      if (Recording()) session_.Command("seed " + std::to_string(seed));
      Plate->Plate().SetSeed(seed);
    }
    Panel->Refresh();
  });
  // The panel redraws ten times a second at most, whatever the step rate.
  connect(&refresh_, &QTimer::timeout, Panel, &PlotPanel::Refresh);
  refresh_.start(100);
  // The layouts give the smallest size at which nothing is cut.
  resize(minimumSizeHint());
}

MainWindow::~MainWindow() {
  if (Recording()) StopSession();
  std::string why;
  video_.Close(why);
}

void MainWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&Datei");
  ActionNew = file->addAction("Neu", QKeySequence::New, this, [this] { NewPlate(); });
  ActionLoad = file->addAction("Laden…", QKeySequence::Open, this, [this] {
    const QString path = AskForFile("Zustand laden", "MovePlate-Zustand (*.mpstate);;Alle Dateien (*)", false);
    if (!path.isEmpty()) LoadFrom(path);
  });
  ActionSave = file->addAction("Speichern…", QKeySequence::Save, this, [this] {
    const QString path = AskForFile("Zustand speichern", "MovePlate-Zustand (*.mpstate)", true);
    if (!path.isEmpty()) SaveTo(path);
  });
  file->addSeparator();
  ActionImage = file->addAction("Bild speichern…", QKeySequence(Qt::CTRL | Qt::Key_E), this, [this] {
    const QString path = AskForFile("Bild speichern", "PNG-Bild (*.png)", true);
    if (!path.isEmpty()) SaveImageTo(path);
  });
  ActionRecord = file->addAction("Aufnahme starten", QKeySequence(Qt::CTRL | Qt::Key_R), this, [this] {
    if (video_.IsOpen()) {
      StopRecording();
      return;
    }
    const QString path = AskForFile("Aufnahme speichern", "MP4-Video (*.mp4)", true);
    if (!path.isEmpty()) StartRecording(path);
  });
  ActionExport = file->addAction("Daten exportieren…", this, [this] {
    const QString path = AskForFile("Daten exportieren", "CSV-Datei (*.csv)", true);
    if (!path.isEmpty()) ExportTo(path);
  });
  file->addSeparator();
  ActionSession = file->addAction("Sitzung aufzeichnen…", this, [this] {
    if (Recording()) {
      StopSession();
      return;
    }
    const QString path = AskForFile("Sitzung aufzeichnen", "MovePlate-Szenario (*.mps)", true);
    if (!path.isEmpty()) StartSession(path);
  });
  ActionPlay = file->addAction("Szenario abspielen…", this, [this] {
    const QString path = AskForFile("Szenario abspielen", "MovePlate-Szenario (*.mps);;Alle Dateien (*)", false);
    if (!path.isEmpty()) PlayFile(path);
  });
  file->addSeparator();
  ActionQuit = file->addAction("Beenden", QKeySequence::Quit, this, &QWidget::close);
  QMenu* view = menuBar()->addMenu("&Ansicht");
  ActionVisibleOnly = view->addAction("Nur sichtbare Bilder zeichnen");
  ActionVisibleOnly->setCheckable(true);
  ActionVisibleOnly->setToolTip("Die Schritte laufen weiter; gezeichnet wird nur, was der Bildschirm zeigen kann");
  connect(ActionVisibleOnly, &QAction::toggled, this, [this](bool on) { Plate->SetVisibleOnly(on); });
  QMenu* help = menuBar()->addMenu("&Hilfe");
  ActionGuide = help->addAction("Kurzanleitung", QKeySequence::HelpContents, this,
                                [this] { QMessageBox::information(this, "Kurzanleitung", GuideText()); });
  ActionAbout = help->addAction("Über", this, [this] {
    QMessageBox::about(this, "Über MovePlate", AboutText());
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (Recording()) StopSession();
  QMainWindow::closeEvent(event);
}

bool MainWindow::StartSession(const QString& path) {
  // A played scenario's steps are not the user's: the two do not mix.
  if (Plate->Playing()) {
    QMessageBox::warning(this, "MovePlate", "Während ein Szenario abgespielt wird, lässt sich keine Sitzung aufzeichnen.");
    return false;
  }
  std::string why;
  bool ok = false;
  Plate->Guarded([&] { ok = session_.Open(path.toStdString(), Plate->Plate(), why); });
  if (!ok) {
    Failed("Sitzung aufzeichnen fehlgeschlagen", path, why);
    return false;
  }
  Plate->Session = &session_;
  ActionSession->setText("Sitzung beenden");
  return true;
}

bool MainWindow::StopSession() {
  std::string why;
  const QString path = QString::fromStdString(session_.Path());
  Plate->Session = nullptr;
  ActionSession->setText("Sitzung aufzeichnen…");
  if (session_.Close(Plate->Plate(), why)) return true;
  Failed("Sitzung aufzeichnen fehlgeschlagen", path, why);
  return false;
}

bool MainWindow::PlayFile(const QString& path) {
  if (Recording() || Plate->Playing()) {
    QMessageBox::warning(this, "MovePlate",
                         Recording() ? "Während eine Sitzung aufgezeichnet wird, lässt sich kein Szenario abspielen."
                                     : "Es wird schon ein Szenario abgespielt.");
    return false;
  }
  std::string text, why;
  if (!mp::ReadScenarioFile(path.toStdString(), text, why)) {
    Failed("Abspielen fehlgeschlagen", path, why);
    return false;
  }
  mp::ParseResult parsed = mp::ParseScenario(text);
  if (!parsed.ok()) {
    Failed("Abspielen fehlgeschlagen", path, parsed.error);
    return false;
  }
  Plate->Play(std::move(parsed.commands));
  ActionPlay->setText("Szenario abspielen… (läuft)");
  return true;
}

void MainWindow::NewPlate() {
  if (Plate->Playing()) return;
  if (Recording()) session_.Command("reset");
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
  std::string why;
  const QString path = QString::fromStdString(video_.Path());
  if (!video_.Add(Plate->Plate().Image().Bits(), why)) Failed("Aufnahme fehlgeschlagen", path, why);
  Panel->RecordingLabel->setText(video_.IsOpen() ? QString("Aufnahme: %1 Bilder").arg(video_.Frames()) : QString());
  ActionRecord->setText(video_.IsOpen() ? "Aufnahme stoppen" : "Aufnahme starten");
}

void MainWindow::Failed(const QString& what, const QString& path, const std::string& why) {
  QMessageBox::warning(this, "MovePlate", what + ": " + path + "\n" + GermanReason(why));
}

bool MainWindow::LoadFrom(const QString& path) {
  std::string why;
  bool ok = false;
  Plate->Guarded([&] { ok = mp::LoadState(Plate->Plate(), path.toStdString(), why); });
  if (!ok) {
    if (!why.empty()) Failed("Laden fehlgeschlagen", path, why);
    return false;
  }
  if (Recording()) session_.Load(path.toStdString(), Plate->Plate());
  StartedAgain();
  Plate->Sync();
  return true;
}

bool MainWindow::SaveTo(const QString& path) {
  std::string why;
  if (mp::SaveState(Plate->Plate(), path.toStdString(), why)) return true;
  Failed("Speichern fehlgeschlagen", path, why);
  return false;
}

bool MainWindow::SaveImageTo(const QString& path) {
  std::string why;
  if (mp::WritePng(Plate->Plate().Image(), path.toStdString(), &why)) return true;
  Failed("Bild speichern fehlgeschlagen", path, why);
  return false;
}

bool MainWindow::ExportTo(const QString& path) {
  const std::string csv = Panel->Csv();
  std::string why;
  if (mp::WriteOutputFile(path.toStdString(), csv.data(), csv.size(), &why)) return true;
  Failed("Export fehlgeschlagen", path, why);
  return false;
}

bool MainWindow::StartRecording(const QString& path) {
  std::string why;
  const mp::Bitmap& image = Plate->Plate().Image();
  if (!video_.Open(path.toStdString(), image.Width(), image.Height(), 30, why)) {
    Failed("Aufnahme fehlgeschlagen", path, why);
    return false;
  }
  stepsRecorded_ = 0;
  StepsPerFrame = Panel->StepsPerFrame->value();
  ActionRecord->setText("Aufnahme stoppen");
  Panel->RecordingLabel->setText("Aufnahme: 0 Bilder");
  return true;
}

bool MainWindow::StopRecording() {
  std::string why;
  const QString path = QString::fromStdString(video_.Path());
  const bool ok = video_.Close(why);
  if (!ok) Failed("Aufnahme fehlgeschlagen", path, why);
  ActionRecord->setText("Aufnahme starten");
  Panel->RecordingLabel->setText(QString());
  return ok;
}
