#include "plate_window.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "model/errors.h"
#include "force_button.h"
#include "monitor_panel.h"
#include "plate/inspect.h"
#include "plate_image.h"
#include "scenario_player.h"
#include "widgets.h"

namespace {

QColor ToQColor(mp::ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QString Text(const std::string& s) { return QString::fromStdString(s); }

const char* const kTitle = "MovePlate";  // the caption and the application's title

}  // namespace

PlateWindow::PlateWindow(QWidget* parent, bool monitors) : QWidget(parent) {
  setObjectName("MovePlate");
  setWindowTitle(kTitle);
  setFont(Tahoma(10));
  setAutoFillBackground(true);
  CreateControls();
  plate_.Start();
  const mp::Bitmap& image = plate_.Image();
  ImagePaint->SetPixels(image.Bits(), image.Width(), image.Height());
  ImagePaint->BeforePaint = [this] { plate_.PaintPending(); };
  showTimer_.setSingleShot(true);
  connect(&showTimer_, &QTimer::timeout, this, [this] {
    shownClock_.start();
    ImagePaint->update();
  });
  shownClock_.start();
  SyncFromPlate();
  ConnectControls();
  if (monitors) CreateExtras();
  // A zero-interval timer fires whenever no event is pending: the idle loop.
  paceClock_.start();
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &PlateWindow::IdleStep);
  idleTimer_.start();
}

PlateWindow::~PlateWindow() = default;

bool PlateWindow::PlayHeld() const { return player_ && player_->Held; }

void PlateWindow::CreateControls() {
  // Client area of an 800 x 629 window with the usual frame.
  setGeometry(0, 0, 792, 595);
  ImagePaint = new PlateImage(this);
  ImagePaint->setGeometry(8, 8, 777, 450);
  auto label = [this](const char* name, const char* caption, int x, int y, int w, int h) {
    return MakeLabel(this, name, caption, QRect(x, y, w, h));
  };
  Label1 = label("Label1", "Anzahl Knotenpunkte:", 6, 468, 106, 13);
  Label2 = label("Label2", "0000", 116, 468, 24, 13);
  Label3 = label("Label3", "MausRadius:", 420, 473, 61, 13);
  Label_Radius = label("Label_Radius", "____", 480, 473, 24, 13);
  Label4 = label("Label4", "Anlager Dist. Gelb:", 17, 575, 90, 13);
  LabelInterakt = label("LabelInterakt", "____", 114, 575, 24, 13);
  Label5 = label("Label5", "Mindestabstand:", 27, 539, 80, 13);
  Label_MinDist = label("Label_MinDist", "____", 114, 539, 24, 13);
  Label6 = label("Label6", "Anlager Dist. Blau:", 18, 557, 89, 13);
  Label_Sichtfeld = label("Label_Sichtfeld", "____", 114, 557, 24, 13);

  auto scrollBar = [this](const char* name, mp::SettingId id, int x, int y) {
    const mp::Setting& s = plate_.Get(id);
    return MakeScrollBar(this, name, s.Min, s.Max, s.Value, s.Page, QPoint(x, y));
  };
  auto button = [this](QPushButton* b, const char* name, int x, int y, int w) {
    b->setObjectName(name);
    b->setGeometry(x, y, w, 15);
    return b;
  };
  ScrollBar1 = scrollBar("ScrollBar1", mp::SettingId::MouseRadius, 512, 469);
  Button_Delete = button(new QPushButton("Delete 100 Pts", this), "Button_Delete", 216, 469, 68);
  Button2 = new ForceButton("Attract/Repel", this);
  button(Button2, "Button2", 342, 469, 67);
  CheckB_Zellen = new QCheckBox("Zellen markieren", this);
  CheckB_Zellen->setObjectName("CheckB_Zellen");
  CheckB_Zellen->setFont(Tahoma(11));
  // A small box and gap, close to the original's, so the caption fits its width.
  CheckB_Zellen->setStyleSheet("QCheckBox { spacing: 4px; } QCheckBox::indicator { width: 11px; height: 11px; }");
  MakeWhite(CheckB_Zellen);
  CheckB_Zellen->setChecked(plate_.FieldOn);
  CheckB_Zellen->setGeometry(6, 492, 97, 13);
  Button_Create = button(new QPushButton("Create Pts", this), "Button_Create", 144, 469, 68);
  ScrollBar_DistGelb = scrollBar("ScrollBar_DistGelb", mp::SettingId::YellowAttachDistance, 144, 571);
  ScrollBar_MinDist = scrollBar("ScrollBar_MinDist", mp::SettingId::MinDistance, 144, 535);
  ScrollBar_DistBlau = scrollBar("ScrollBar_DistBlau", mp::SettingId::BlueAttachDistance, 144, 553);
  ButtonPause = button(new QPushButton("Pause", this), "ButtonPause", 216, 491, 68);
  ButtonCreateB = button(new QPushButton("Create Blues", this), "ButtonCreateB", 144, 491, 68);
  ButtonCreateY = button(new QPushButton("Create Yellows", this), "ButtonCreateY", 144, 509, 68);

  QWidget* order[] = {ScrollBar1, Button_Delete, Button2, CheckB_Zellen, Button_Create, ScrollBar_DistGelb,
                      ScrollBar_MinDist, ScrollBar_DistBlau, ButtonPause, ButtonCreateB, ButtonCreateY};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void PlateWindow::ConnectControls() {
  // Each command is noted for a session being recorded, in the runner's words.
  // While a scenario plays, the plate takes no input but Pause and Step.
  ImagePaint->OnMouseMove = [this](int x, int y) {
    if (player_) return;
    if (Session) Session->Mouse(x, y);
    Handle([&] { plate_.MoveMouse(x, y); });
  };
  ImagePaint->OnClick = [this] {
    if (player_) return;
    Note("click");
    Handle([&] { plate_.Click(); });
  };
  ImagePaint->OnRightClick = [this](int x, int y) { Inspect(mp::AgentNear(plate_, x, y, 8)); };
  Button2->OnMouseUp = [this] {
    if (player_) return;
    Note("attract-repel");
    Handle([&] { plate_.ToggleForce(); });
  };
  auto onClick = [this](QPushButton* b, void (mp::Plate::*handler)(), const char* command) {
    connect(b, &QPushButton::clicked, this, [this, handler, command] {
      if (player_) return;
      Note(command);
      Handle([&] { (plate_.*handler)(); });
    });
  };
  onClick(Button_Create, &mp::Plate::CreatePoints, "create-pts");
  onClick(ButtonCreateB, &mp::Plate::CreateBlues, "create-blues");
  onClick(ButtonCreateY, &mp::Plate::CreateYellows, "create-yellows");
  onClick(Button_Delete, &mp::Plate::DeleteHundred, "delete");
  connect(ButtonPause, &QPushButton::clicked, this, &PlateWindow::ButtonPauseClick);
  auto onChange = [this](QScrollBar* s, mp::SettingId id) {
    connect(s, &QScrollBar::valueChanged, this, [this, id](int v) {
      if (player_) return Sync();
      Note(std::string(mp::SettingWord(id)) + " " + std::to_string(v));
      Handle([&] { plate_.Set(id, v); });
    });
  };
  onChange(ScrollBar1, mp::SettingId::MouseRadius);
  onChange(ScrollBar_MinDist, mp::SettingId::MinDistance);
  onChange(ScrollBar_DistGelb, mp::SettingId::YellowAttachDistance);
  onChange(ScrollBar_DistBlau, mp::SettingId::BlueAttachDistance);
  // The check box has no handler: the step reads its state.
  connect(CheckB_Zellen, &QCheckBox::toggled, this, [this](bool on) {
    if (player_) return Sync();
    Note(on ? "cells on" : "cells off");
    plate_.FieldOn = on;
    WakeIdle();
  });
}

void PlateWindow::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const mp::PlateError& e) {
    SyncFromPlate();
    ShowError(e.what());
  } catch (const std::bad_alloc&) {
    // Whatever ran out may have been left half done: the plate starts afresh,
    // which also gives the memory back.
    plate_.Reset();
    SyncFromPlate();
    if (AfterReset) AfterReset();
    ShowError(std::string(mp::kOutOfMemoryMessage) + ". Die Platte wurde zurückgesetzt");
  }
}

void PlateWindow::Handle(const std::function<void()>& handler) {
  Guarded(handler);
  SyncFromPlate();
  WakeIdle();  // after an event the loop comes back to idle processing
}

void PlateWindow::IdleStep() {
  if (showingError_) return;
  if (player_) {
    if (player_->Held)
      idleTimer_.stop();
    else
      PlayOne();
    return;
  }
  bool done = true;  // preset before each call
  const std::int64_t before = plate_.Stats().Steps;
  if (Session && !plate_.Paused) Session->Stepped();
  Guarded([&] { plate_.IdleStep(done); });
  Stepped(before);
  ComeBack(done);
  SyncFromPlate();
}

void PlateWindow::ComeBack(bool sleep) {
  if (sleep) {
    idleTimer_.stop();  // until the next event
  } else if (pacer_.Tempo() > 0 && !showingError_) {
    // Paced: the next step waits for its time, with no processor used meanwhile.
    idleTimer_.start(static_cast<int>(pacer_.DelayAfterStep(paceClock_.nsecsElapsed())));
  }
}

void PlateWindow::CreateExtras() {
  Monitors = new MonitorPanel(this, plate_);
  ButtonStep = new QPushButton("Step", this);
  ButtonStep->setObjectName("ButtonStep");
  ButtonStep->setGeometry(622, 550, 68, 15);
  ButtonStep->setToolTip("Ein Schritt, solange angehalten");
  ButtonStep->setEnabled(plate_.Paused);
  connect(ButtonStep, &QPushButton::clicked, this, &PlateWindow::ButtonStepClick);
  LabelTempo = MakeLabel(this, "LabelTempo", "Tempo: max", QRect(622, 572, 66, 13));
  ScrollBarTempo = MakeScrollBar(this, "ScrollBarTempo", 0, kTempoMax, kTempoMax, 10, QPoint(690, 571));
  ScrollBarTempo->setToolTip("Höchstens so viele Schritte je Sekunde (1 bis 1000, ganz rechts: so schnell wie möglich)");
  connect(ScrollBarTempo, &QScrollBar::valueChanged, this, &PlateWindow::SetTempo);
  setTabOrder(ButtonCreateY, ButtonStep);
  setTabOrder(ButtonStep, ScrollBarTempo);
}

int PlateWindow::TempoAt(int position) {
  return position >= kTempoMax ? 0 : static_cast<int>(std::lround(std::pow(10.0, position / 20.0)));
}

void PlateWindow::SetTempo(int position) {
  const int tempo = TempoAt(position);
  LabelTempo->setText(tempo ? QString("Tempo: %1/s").arg(tempo) : QString("Tempo: max"));
  pacer_.SetTempo(tempo, paceClock_.nsecsElapsed());
  idleTimer_.setSingleShot(tempo > 0);
  if (idleTimer_.isActive()) idleTimer_.start(0);
}

void PlateWindow::ButtonPauseClick() {
  if (player_) {
    // While a scenario plays, Pause holds the scenario, not the plate.
    player_->Held = !player_->Held;
    Sync();
    WakeIdle();
    return;
  }
  Note("pause");
  Handle([&] { plate_.TogglePause(); });
}

void PlateWindow::Play(std::vector<mp::Command> commands) {
  // A scenario starts from a new plate, as in the runner.
  Guarded([&] { plate_.StartAfresh(); });
  if (AfterPlayedCommand) AfterPlayedCommand(mp::Op::Reset);
  player_ = std::make_unique<ScenarioPlayer>(plate_, std::move(commands), std::cout);
  player_->OnError([this](const std::string& shown) { ShowShownError(shown); });
  player_->AfterCommand = [this](mp::Op op) {
    if (AfterPlayedCommand) AfterPlayedCommand(op);
  };
  Sync();
  WakeIdle();
}

void PlateWindow::PlayOne() {
  const std::int64_t before = plate_.Stats().Steps;
  ScenarioPlayer::Result result = ScenarioPlayer::Result::Failed;
  Guarded([&] { result = player_->Advance(); });
  Stepped(before);
  if (result != ScenarioPlayer::Result::Stepped) {
    const std::string problem = result == ScenarioPlayer::Result::Done ? std::string() : player_->Problem();
    player_.reset();
    Sync();
    if (PlayEnded) PlayEnded(problem);
    if (plate_.Paused) idleTimer_.stop();
    return;
  }
  ComeBack(player_->Held);
  Sync();
}

// One step and its frame, only while paused.
void PlateWindow::ButtonStepClick() {
  if (player_) {
    if (player_->Held) PlayOne();
    if (Monitors) Monitors->Refresh();
    return;
  }
  if (!plate_.Paused) return;
  // The runner steps only when not paused: the same step, in its words.
  Note("pause");
  if (Session) Session->Stepped();
  Note("pause");
  const std::int64_t before = plate_.Stats().Steps;
  Handle([&] { plate_.Step(); });
  Stepped(before);
  if (Monitors) Monitors->Refresh();
}

void PlateWindow::ShowError(const std::string& message) { ShowShownError(mp::ErrorDisplayText(message)); }

void PlateWindow::ShowShownError(const std::string& text) {
  // No step and no input while the box is up; it does not pause the plate.
  const bool wasIdle = idleTimer_.isActive();
  idleTimer_.stop();
  showingError_ = true;
  QMessageBox box(QMessageBox::Critical, kTitle, Text(text), QMessageBox::Ok, this);
  box.setObjectName("ErrorBox");
  box.exec();
  showingError_ = false;
  if (wasIdle) idleTimer_.start();
}

void PlateWindow::WakeIdle() {
  if (!idleTimer_.isActive() && !showingError_) idleTimer_.start();
}

void PlateWindow::Stepped(std::int64_t before) {
  if (plate_.Stats().Steps != before && AfterStep) AfterStep();
}

void PlateWindow::Sync() {
  // The count shows "0000" until a command first shows it.
  SetFittingText(Label2, plate_.CountShown() ? QString::number(plate_.Agents.Count()) : QString("0000"));
  const auto value = [this](mp::SettingId id) { return QString::number(plate_.Get(id).Value); };
  SetFittingText(Label_Radius, value(mp::SettingId::MouseRadius));
  SetFittingText(Label_MinDist, value(mp::SettingId::MinDistance));
  SetFittingText(LabelInterakt, value(mp::SettingId::YellowAttachDistance));
  SetFittingText(Label_Sichtfeld, value(mp::SettingId::BlueAttachDistance));
  // After a load the settings may differ from the bars: the bars follow
  // without running their handlers again.
  const auto follow = [this](QScrollBar* bar, mp::SettingId id) {
    if (bar->value() == plate_.Get(id).Value) return;
    const QSignalBlocker quiet(bar);
    bar->setValue(plate_.Get(id).Value);
  };
  follow(ScrollBar1, mp::SettingId::MouseRadius);
  follow(ScrollBar_MinDist, mp::SettingId::MinDistance);
  follow(ScrollBar_DistGelb, mp::SettingId::YellowAttachDistance);
  follow(ScrollBar_DistBlau, mp::SettingId::BlueAttachDistance);
  if (CheckB_Zellen->isChecked() != plate_.FieldOn) {
    const QSignalBlocker quiet(CheckB_Zellen);
    CheckB_Zellen->setChecked(plate_.FieldOn);
  }
  ImagePaint->SetForce(plate_.Get(mp::SettingId::MouseRadius).Value, plate_.ForceSign < 0);
  if (inspected_ >= 0) ShowInspection();
  const bool held = plate_.Paused || PlayHeld();
  if (ButtonStep) ButtonStep->setEnabled(held);
  // Red while paused (or a played scenario is held), black while running.
  const QColor background = ToQColor(held ? mp::kRed : mp::kBlack);
  QPalette p = palette();
  if (p.color(QPalette::Window) != background) {
    p.setColor(QPalette::Window, background);
    setPalette(p);
  }
  if (plate_.ImageVersion != shownVersion_) {
    shownVersion_ = plate_.ImageVersion;
    if (!VisibleOnly()) {
      ImagePaint->update();
    } else if (!showTimer_.isActive()) {
      // One repaint per screen refresh at most: the steps between are not painted.
      const qint64 wait = 1000 / kShownPerSecond - shownClock_.elapsed();
      showTimer_.start(static_cast<int>(std::max<qint64>(0, wait)));
    }
  }
}

void PlateWindow::Inspect(int index) {
  const bool changed = index != inspected_;
  inspected_ = index;
  ShowInspection();
  if (changed && InspectedChanged) InspectedChanged(inspected_);
}

void PlateWindow::ShowInspection() {
  if (inspected_ >= plate_.Agents.Count()) {
    inspected_ = -1;
    if (InspectedChanged) InspectedChanged(-1);
  }
  PlateImage::Inspection view;
  if (inspected_ >= 0) {
    const mp::Agent& a = *plate_.Agents.Get(inspected_);
    view.at = QPoint(a.X, a.Y);
    const int n = plate_.Agents.Count();
    // Entries may name positions a delete has left behind: those show nothing.
    const auto at = [&](std::int32_t i) { return QPoint(plate_.Agents.Get(i)->X, plate_.Agents.Get(i)->Y); };
    for (std::size_t k = 0; k < a.Neighbours.size(); ++k)
      if (a.Neighbours[k] >= 0 && a.Neighbours[k] < n && a.Neighbours[k] != inspected_)
        view.neighbours << at(a.Neighbours[k]);
    for (std::size_t k = 0; k < a.Links.size(); ++k)
      if (a.Links[k] >= 0 && a.Links[k] < n) view.links << at(a.Links[k]);
  }
  ImagePaint->SetInspection(std::move(view));
}

void PlateWindow::SetVisibleOnly(bool on) {
  plate_.PaintEveryStep = !on;
  if (!on) {
    plate_.PaintPending();
    ImagePaint->update();
  }
}
