/*
 * Shows the plate in a window of fixed layout and drives its steps. User events mostly pass
 * through Handle, which runs a plate handler under Guarded, copies the plate's state to the
 * widgets with SyncFromPlate and wakes the idle timer. That timer calls ApplicationEvents1Idle,
 * which lets the plate work and then stops the timer, leaves it running or, with a tempo set,
 * schedules the next pass. Plate errors end in a modal box, and showingError_ holds back further
 * passes while it is up.
 */
#include "moveplate_window.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>

#include "model/errors.h"
#include "force_button.h"
#include "monitor_panel.h"
#include "plate_image.h"
#include "widgets.h"

namespace {

// Red sits in the lowest byte and blue in the third, so 0xFF8000 becomes QColor(0, 128, 255).
QColor ToQColor(mp::TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QString Text(const std::string& s) { return QString::fromStdString(s); }

const char* const kTitle = "MovePlate";  // the caption and the application's title

}  // namespace

TMovePlate::TMovePlate(QWidget* parent, bool monitors) : QWidget(parent) {
  setObjectName("MovePlate");
  setWindowTitle(kTitle);
  setFont(Tahoma(10));
  // Has Qt fill the background with the palette's Window colour, which SyncFromPlate takes from
  // the plate.
  setAutoFillBackground(true);
  // The controls take their ranges and positions from the plate's models here and are connected
  // only further down, so setting them up sends no events to the plate.
  CreateControls();
  plate_.FormCreate();
  const mp::TBitmap& image = plate_.ImagePaintBitmap();
  // The pixels are handed over only here; later changes just trigger update() in SyncFromPlate.
  ImagePaint->SetPixels(image.Bits(), image.Width(), image.Height());
  SyncFromPlate();
  ConnectControls();
  if (monitors) CreateExtras();
  // A zero-interval timer fires whenever no event is pending: the idle loop.
  paceClock_.start();
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &TMovePlate::ApplicationEvents1Idle);
  idleTimer_.start();
}

TMovePlate::~TMovePlate() { plate_.FormDestroy(); }

void TMovePlate::CreateControls() {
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

  auto scrollBar = [this](const char* name, const mp::ScrollBarModel& m, int x, int y) {
    return MakeScrollBar(this, name, m.Min, m.Max, m.Position, m.LargeChange, QPoint(x, y));
  };
  auto button = [this](QPushButton* b, const char* name, int x, int y, int w) {
    b->setObjectName(name);
    b->setGeometry(x, y, w, 15);
    return b;
  };
  ScrollBar1 = scrollBar("ScrollBar1", plate_.ScrollBar1, 512, 469);
  Button_Delete = button(new QPushButton("Delete 100 Pts", this), "Button_Delete", 216, 469, 68);
  Button2 = new ForceButton("Attract/Repel", this);
  button(Button2, "Button2", 342, 469, 67);
  CheckB_Zellen = new QCheckBox("Zellen markieren", this);
  CheckB_Zellen->setObjectName("CheckB_Zellen");
  CheckB_Zellen->setFont(Tahoma(11));
  MakeWhite(CheckB_Zellen);
  CheckB_Zellen->setChecked(plate_.CheckB_Zellen);
  CheckB_Zellen->setGeometry(6, 492, 97, 13);
  Button_Create = button(new QPushButton("Create Pts", this), "Button_Create", 144, 469, 68);
  ScrollBar_DistGelb = scrollBar("ScrollBar_DistGelb", plate_.ScrollBar_DistGelb, 144, 571);
  ScrollBar_MinDist = scrollBar("ScrollBar_MinDist", plate_.ScrollBar_MinDist, 144, 535);
  ScrollBar_DistBlau = scrollBar("ScrollBar_DistBlau", plate_.ScrollBar_DistBlau, 144, 553);
  ButtonPause = button(new QPushButton("Pause", this), "ButtonPause", 216, 491, 68);
  ButtonCreateB = button(new QPushButton("Create Blues", this), "ButtonCreateB", 144, 491, 68);
  ButtonCreateY = button(new QPushButton("Create Yellows", this), "ButtonCreateY", 144, 509, 68);

  // Each control is chained to the one before it, so the order of this array is the order of the
  // Tab key.
  QWidget* order[] = {ScrollBar1, Button_Delete, Button2, CheckB_Zellen, Button_Create, ScrollBar_DistGelb,
                      ScrollBar_MinDist, ScrollBar_DistBlau, ButtonPause, ButtonCreateB, ButtonCreateY};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TMovePlate::ConnectControls() {
  ImagePaint->OnMouseMove = [this](int x, int y) { Handle([&] { plate_.ImagePaintMouseMove(x, y); }); };
  ImagePaint->OnClick = [this] { Handle([&] { plate_.ImagePaintClick(); }); };
  Button2->OnMouseUp = [this] { Handle([&] { plate_.Button2MouseUp(); }); };
  // Takes a pointer to a member function of the plate, so the plain buttons share one connection
  // that goes through Handle.
  auto onClick = [this](QPushButton* b, void (mp::Plate::*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] { Handle([&] { (plate_.*handler)(); }); });
  };
  onClick(Button_Create, &mp::Plate::Button_CreateClick);
  onClick(ButtonCreateB, &mp::Plate::ButtonCreateBClick);
  onClick(ButtonCreateY, &mp::Plate::ButtonCreateYClick);
  onClick(Button_Delete, &mp::Plate::Button_DeleteClick);
  onClick(ButtonPause, &mp::Plate::ButtonPauseClick);
  auto onChange = [this](QScrollBar* s, mp::ScrollBarId id) {
    // valueChanged also fires when code calls setValue, so such a change reaches the plate as a
    // user's move too.
    connect(s, &QScrollBar::valueChanged, this, [this, id](int v) { Handle([&] { plate_.UserMovesScrollBar(id, v); }); });
  };
  onChange(ScrollBar1, mp::ScrollBarId::Radius);
  onChange(ScrollBar_MinDist, mp::ScrollBarId::MinDist);
  onChange(ScrollBar_DistGelb, mp::ScrollBarId::DistGelb);
  onChange(ScrollBar_DistBlau, mp::ScrollBarId::DistBlau);
  // The check box has no handler: the step reads its state.
  connect(CheckB_Zellen, &QCheckBox::toggled, this, [this](bool on) {
    plate_.CheckB_Zellen = on;
    WakeIdle();
  });
}

// Runs work and turns the two expected failures into an error box; other exceptions pass through.
// In both cases the widgets are synced before ShowError, because the box blocks and the window
// behind it should already show the plate's current state.
void TMovePlate::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const mp::EMovePlateError& e) {
    SyncFromPlate();
    ShowError(e.what());
  } catch (const std::bad_alloc&) {
    // Whatever ran out may have been left half done: the plate starts afresh,
    // which also gives the memory back.
    plate_.Reset();
    SyncFromPlate();
    ShowError(std::string(mp::kOutOfMemoryMessage) + ". Die Platte wurde zurückgesetzt");
  }
}

// The sync and the wake-up also run after a failed handler, once its error box is closed.
void TMovePlate::Handle(const std::function<void()>& handler) {
  Guarded(handler);
  SyncFromPlate();
  WakeIdle();  // after an event the loop comes back to idle processing
}

void TMovePlate::ApplicationEvents1Idle() {
  if (showingError_) return;
  bool done = true;  // preset before each call
  // The plate reports through done whether it wants another pass: left true, the timer stops until
  // WakeIdle starts it again.
  Guarded([&] { plate_.ApplicationEvents1Idle(done); });
  if (done) {
    idleTimer_.stop();  // sleep until the next event
  } else if (tempo_ > 0 && !showingError_) {
    // Paced: the next step waits for its time, with no processor used meanwhile.
    const qint64 now = paceClock_.nsecsElapsed(), period = 1000000000LL / tempo_;
    // The due time advances by whole periods, so small delays do not add up, but it never lags
    // more than one period behind. At tempo 50 the period is 20 ms: with the last due time at 100
    // ms and now at 103, the next is 120. After a stall until 500 it is 480, not 120, so missed
    // steps are not replayed in a burst.
    nextDueNs_ = std::max(nextDueNs_ + period, now - period);
    // Rounds up to whole milliseconds, so 2.3 ms left waits 3 and the step does not come early; an
    // overdue step waits 0.
    idleTimer_.start(static_cast<int>(std::max<qint64>(0, (nextDueNs_ - now + 999999) / 1000000)));
  }
  SyncFromPlate();
}

void TMovePlate::CreateExtras() {
  Monitors = new MonitorPanel(this, plate_);
  ButtonStep = new QPushButton("Step", this);
  ButtonStep->setObjectName("ButtonStep");
  ButtonStep->setGeometry(622, 550, 68, 15);
  connect(ButtonStep, &QPushButton::clicked, this, &TMovePlate::ButtonStepClick);
  LabelTempo = MakeLabel(this, "LabelTempo", "Tempo: max", QRect(622, 572, 66, 13));
  ScrollBarTempo = MakeScrollBar(this, "ScrollBarTempo", 1, kTempoMax, kTempoMax, 10, QPoint(690, 571));
  connect(ScrollBarTempo, &QScrollBar::valueChanged, this, &TMovePlate::SetTempo);
  // Continues the tab chain that CreateControls ended at ButtonCreateY, so these extras must be
  // created after it.
  setTabOrder(ButtonCreateY, ButtonStep);
  setTabOrder(ButtonStep, ScrollBarTempo);
}

// The top position means no limit and is stored as tempo 0; any lower position is the number of
// steps per second, so 25 gives a period of 40 ms.
void TMovePlate::SetTempo(int position) {
  tempo_ = position >= kTempoMax ? 0 : position;
  LabelTempo->setText(tempo_ ? QString("Tempo: %1/s").arg(tempo_) : QString("Tempo: max"));
  // Counts the next due time from now, so a due time left from the old tempo has no effect.
  nextDueNs_ = paceClock_.nsecsElapsed();
  // Paced passes start the timer anew with their own wait, so it must not repeat by itself;
  // without a limit it has to repeat.
  idleTimer_.setSingleShot(tempo_ > 0);
  // Ends a long wait from a slow tempo at once. A sleeping timer is left alone, so moving the bar
  // does not wake the loop.
  if (idleTimer_.isActive()) idleTimer_.start(0);
}

// One step and its frame, only while paused.
void TMovePlate::ButtonStepClick() {
  if (!plate_.Paused) return;
  Handle([&] { plate_.Step(); });
  // Shows the new step count at once instead of at the monitors' next timer tick.
  if (Monitors) Monitors->Refresh();
}

void TMovePlate::ShowError(const std::string& message) {
  // No step and no input while the box is up; it does not pause the plate.
  const bool wasIdle = idleTimer_.isActive();
  // exec() below runs an event loop of its own in which timers still fire, so the idle timer is
  // stopped first and the flag keeps WakeIdle from starting it again.
  idleTimer_.stop();
  showingError_ = true;
  QMessageBox box(QMessageBox::Critical, kTitle, Text(mp::ErrorDisplayText(message)),
                  QMessageBox::Ok, this);
  box.setObjectName("ErrorBox");
  box.exec();
  showingError_ = false;
  if (wasIdle) idleTimer_.start();
}

// Starting an active QTimer restarts its wait. Without the check, a stream of mouse moves would
// keep pushing back a paced step.
void TMovePlate::WakeIdle() {
  if (!idleTimer_.isActive() && !showingError_) idleTimer_.start();
}

// Copies in one direction, from plate to widgets, and leaves the scroll bars and the check box
// alone. It runs after every handler and idle pass, so the palette and the image are touched only
// when they differ from what is shown.
void TMovePlate::SyncFromPlate() {
  SetFittingText(Label2, Text(plate_.Label2));
  SetFittingText(Label_Radius, Text(plate_.Label_Radius));
  SetFittingText(Label_MinDist, Text(plate_.Label_MinDist));
  SetFittingText(LabelInterakt, Text(plate_.LabelInterakt));
  SetFittingText(Label_Sichtfeld, Text(plate_.Label_Sichtfeld));
  QPalette p = palette();
  if (p.color(QPalette::Window) != ToQColor(plate_.WindowColor)) {
    p.setColor(QPalette::Window, ToQColor(plate_.WindowColor));
    setPalette(p);
  }
  // The version stands in for comparing pixels: a repaint is requested only when the number has
  // changed since the last sync.
  if (plate_.ImageVersion != shownVersion_) {
    shownVersion_ = plate_.ImageVersion;
    ImagePaint->update();
  }
}
