#include "plate_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/errors.h"
#include "model/thread_count.h"
#include "force_button.h"
#include "language.h"
#include "monitor_panel.h"
#include "plate/inspect.h"
#include "line_sink.h"
#include "picture_thread.h"
#include "plate_image.h"
#include "window_profile.h"
#include "scenario_player.h"
#include "widgets.h"

namespace {

QColor ToQColor(mp::ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QString Text(const std::string& s) { return QString::fromStdString(s); }

const char* const kTitle = "MovePlate";  // the caption and the application's title

// Where a setting's caption, value and bar stand, with their object names.
struct FormPlace {
  std::string captionName, valueName, barName;
  QRect caption, value;
  QPoint bar;
};

// The form's places for its settings (its object names kept); a setting
// not on it gets a row of its own right of the bars, under the monitors.
FormPlace PlaceOf(std::string_view word, int& added) {
  struct Laid {
    const char* word;
    FormPlace place;
  };
  static const Laid kForm[] = {
      {"radius", {"Label3", "Label_Radius", "ScrollBar1", {420, 473, 61, 13}, {480, 473, 24, 13}, {512, 469}}},
      {"dist-gelb", {"Label4", "LabelInterakt", "ScrollBar_DistGelb", {17, 575, 90, 13}, {114, 575, 24, 13}, {144, 571}}},
      {"min-dist", {"Label5", "Label_MinDist", "ScrollBar_MinDist", {27, 539, 80, 13}, {114, 539, 24, 13}, {144, 535}}},
      {"dist-blau", {"Label6", "Label_Sichtfeld", "ScrollBar_DistBlau", {18, 557, 89, 13}, {114, 557, 24, 13}, {144, 553}}},
  };
  for (const Laid& laid : kForm)
    if (word == laid.word) return laid.place;
  const int y = 540 + 18 * added++;
  const std::string name(word);
  return {"Label_" + name, "Label_Value_" + name, "ScrollBar_" + name, {420, y + 4, 61, 13}, {480, y + 4, 24, 13},
          {512, y}};
}

}  // namespace

PlateWindow::PlateWindow(QWidget* parent, bool monitors) : QWidget(parent) {
  setObjectName("MovePlate");
  setWindowTitle(kTitle);
  setFont(Tahoma(10));
  setAutoFillBackground(true);
  CreateControls();
  plate_.Start();
  // The series reads every step's clusters: the step joins them as it scans.
  plate_.JoinClustersInSteps(true);
  const mp::Bitmap& image = plate_.Image();
  c_.image->SetPixels(image.Bits(), image.Width(), image.Height());
  connect(c_.image, &PlateImage::AboutToPaint, this, [this] {
    if (showingOwn_) TheWindowProfile().Time(WindowProfile::Painting, [this] { plate_.PaintPending(); });
  });
  pictures_ = new PictureThread(this);
  connect(pictures_, &PictureThread::Painted, this, &PlateWindow::PictureReady);
  showTimer_.setSingleShot(true);
  connect(&showTimer_, &QTimer::timeout, this, &PlateWindow::ShowPicture);
  shownClock_.start();
  SyncFromPlate();
  ConnectControls();
  if (monitors) CreateExtras();
  WatchFocus(this);
  // A zero-interval timer fires whenever no event is pending: the idle loop.
  paceClock_.start();
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &PlateWindow::IdleStep);
  idleTimer_.start();
}

PlateWindow::~PlateWindow() = default;

void PlateWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(96, 96, 96));
  painter.drawRect(c_.image->geometry().adjusted(-1, -1, 0, 0));
  PaintFocusMark(this, painter, c_.image);
}

bool PlateWindow::PlayHeld() const { return player_ && player_->held; }

void PlateWindow::CreateControls() {
  // Client area of an 800 x 629 window with the usual frame.
  setGeometry(QRect(QPoint(0, 0), kLaidOutSize));
  c_.image = new PlateImage(this);
  c_.image->setGeometry(8, 8, 777, 450);
  auto label = [this](const char* name, const char* caption, int x, int y, int w, int h) {
    return MakeLabel(this, name, caption, QRect(x, y, w, h));
  };
  auto value = [this](const char* name, const char* shown, int x, int y, int w, int h) {
    return MakeValueLabel(this, name, shown, QRect(x, y, w, h));
  };
  c_.countCaption = label("Label1", "Anzahl Knotenpunkte:", 6, 468, 106, 13);
  c_.count = value("Label2", "0000", 116, 468, 24, 13);
  auto button = [this](QPushButton* b, const char* name, int x, int y, int w) {
    b->setObjectName(name);
    b->setGeometry(x, y, w, 15);
    return b;
  };
  // A command's control takes its caption and tip from the command's row.
  const auto command = [](QAbstractButton* b, mp::Op op) {
    SetWords(b, mp::InfoOf(op).caption);
    SetTip(b, mp::InfoOf(op).tip);
    return b;
  };
  c_.deleteButton = button(new QPushButton(this), "Button_Delete", 216, 469, 68);
  command(c_.deleteButton, mp::Op::Delete);
  c_.forceToggle = new ForceButton(this);
  command(c_.forceToggle, mp::Op::AttractRepel);
  button(c_.forceToggle, "Button2", 342, 469, 67);
  c_.cellsBox = new QCheckBox(this);
  command(c_.cellsBox, mp::Op::FieldSwitch);
  c_.cellsBox->setObjectName("CheckB_Zellen");
  c_.cellsBox->setFont(Tahoma(11));
  // A small box and gap, close to the original's, so the caption fits its width.
  c_.cellsBox->setStyleSheet("QCheckBox { spacing: 4px; } QCheckBox::indicator { width: 11px; height: 11px; }");
  // (SetScale sets the same at other scales.)
  MakeWhite(c_.cellsBox);
  c_.cellsBox->setChecked(plate_.FieldOn());
  c_.cellsBox->setGeometry(6, 492, 97, 13);
  c_.createButton = button(new QPushButton(this), "Button_Create", 144, 469, 68);
  command(c_.createButton, mp::Op::CreatePts);
  c_.pauseButton = button(new QPushButton(this), "ButtonPause", 216, 491, 68);
  command(c_.pauseButton, mp::Op::Pause);
  c_.createBluesButton = button(new QPushButton(this), "ButtonCreateB", 144, 491, 68);
  command(c_.createBluesButton, mp::Op::CreateBlues);
  c_.createYellowsButton = button(new QPushButton(this), "ButtonCreateY", 144, 509, 68);
  command(c_.createYellowsButton, mp::Op::CreateYellows);

  // Each setting's caption, value and bar: in its place on the form, or in a
  // row of its own in the free space right of the bars. (Made after the
  // buttons, so that the focus starts on "Create Pts".)
  int added = 0;
  for (const mp::SettingInfo& info : mp::Settings()) {
    SettingControls& made = c_.settings[static_cast<int>(info.id)];
    const FormPlace place = PlaceOf(info.word, added);
    made.caption = label(place.captionName.c_str(), "", place.caption.x(), place.caption.y(), place.caption.width(),
                         place.caption.height());
    SetWords(made.caption, info.caption);
    made.value = value(place.valueName.c_str(), "____", place.value.x(), place.value.y(), place.value.width(),
                       place.value.height());
    const mp::Setting& s = plate_.Get(info.id);
    made.bar = MakeScrollBar(this, place.barName.c_str(), s.min, s.max, s.value, s.page, place.bar);
    SetTip(made.bar, info.tip);
  }

  // Here Pause also turns the window red.
  SetTip(c_.pauseButton, "Hält die Platte an (das Fenster wird rot) oder lässt sie weiterlaufen");
  c_.image->setToolTip(QString());  // the plate shows its own circle, no text over it

  // Tab goes through the form's rows, left to right; settings added later after them.
  std::vector<QWidget*> order = {c_.createButton, c_.deleteButton, c_.forceToggle, Bar(mp::SettingId::MouseRadius),
                                 c_.cellsBox, c_.createBluesButton, c_.pauseButton, c_.createYellowsButton,
                                 Bar(mp::SettingId::MinDistance), Bar(mp::SettingId::BlueAttachDistance),
                                 Bar(mp::SettingId::YellowAttachDistance)};
  for (const SettingControls& made : c_.settings)
    if (std::find(order.begin(), order.end(), made.bar) == order.end()) order.push_back(made.bar);
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void PlateWindow::ConnectControls() {
  // Each command is noted for a session being recorded, in the runner's words.
  // While a scenario plays, the plate takes no input but Pause and Step.
  connect(c_.image, &PlateImage::PointerMoved, this, [this](int x, int y) {
    if (player_) return;
    if (session_) session_->Mouse(x, y);
    Handle([&] { plate_.MoveMouse(x, y); });
  });
  connect(c_.image, &PlateImage::Clicked, this, [this] {
    if (player_) return;
    Note(mp::Command::Of(mp::Op::Click));
    Handle([&] { plate_.Click(); });
  });
  connect(c_.image, &PlateImage::RightClicked, this, [this](int x, int y) { Inspect(mp::AgentNear(plate_, x, y, 8)); });
  connect(c_.forceToggle, &ForceButton::MouseReleased, this, [this] {
    if (player_) return;
    Note(mp::Command::Of(mp::Op::AttractRepel));
    Handle([&] { plate_.ToggleForce(); });
  });
  auto onClick = [this](QPushButton* b, void (mp::Plate::*handler)(), mp::Op command) {
    connect(b, &QPushButton::clicked, this, [this, handler, command] {
      if (player_) return;
      Note(mp::Command::Of(command));
      Handle([&] { (plate_.*handler)(); });
    });
  };
  onClick(c_.createButton, &mp::Plate::CreatePoints, mp::Op::CreatePts);
  onClick(c_.createBluesButton, &mp::Plate::CreateBlues, mp::Op::CreateBlues);
  onClick(c_.createYellowsButton, &mp::Plate::CreateYellows, mp::Op::CreateYellows);
  onClick(c_.deleteButton, &mp::Plate::DeleteHundred, mp::Op::Delete);
  connect(c_.pauseButton, &QPushButton::clicked, this, &PlateWindow::ButtonPauseClick);
  for (const mp::SettingInfo& info : mp::Settings()) {
    const mp::SettingId id = info.id;
    connect(Bar(id), &QScrollBar::valueChanged, this, [this, id](int v) {
      if (player_) return Sync();
      Note(mp::Command::Set(id, v));
      Handle([&] { plate_.Set(id, v); });
    });
  }
  // The check box has no handler: the step reads its state.
  connect(c_.cellsBox, &QCheckBox::toggled, this, [this](bool on) {
    if (player_) return Sync();
    Note(mp::Command::Cells(on));
    plate_.SetFieldOn(on);
    WakeIdle();
  });
}

void PlateWindow::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const mp::PlateError& e) {
    SyncFromPlate();
    ShowError(e.Why());
  } catch (const std::bad_alloc&) {
    // Whatever ran out may have been left half done: the plate starts afresh,
    // which also gives the memory back.
    plate_.Reset();
    SyncFromPlate();
    emit PlateReset();
    ShowErrorText(CurrentLanguage() == Language::German
                       ? std::string(mp::kOutOfMemoryMessage) + ". Die Platte wurde zurückgesetzt."
                       : Tr("Zu wenig Arbeitsspeicher. Die Platte wurde zurückgesetzt.").toStdString());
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
    if (player_->held)
      idleTimer_.stop();
    else
      PlayOne();
    return;
  }
  if (session_ && !plate_.Paused()) session_->Stepped();
  mp::StepOutcome outcome;
  TheWindowProfile().Time(WindowProfile::Step, [&] { Guarded([&] { outcome = mp::TakeIdleStep(plate_); }); });
  ReportOutcome(outcome);
  ScheduleNextStep(outcome.kind == mp::StepOutcome::Paused);
  SyncFromPlate();
}

void PlateWindow::ScheduleNextStep(bool sleep) {
  if (sleep) {
    idleTimer_.stop();  // until the next event
  } else if (pacer_.Tempo() > 0 && !showingError_) {
    // Paced: the next step waits for its time, with no processor used meanwhile.
    idleTimer_.start(static_cast<int>(pacer_.DelayAfterStep(paceClock_.nsecsElapsed())));
  }
}

void PlateWindow::CreateExtras() {
  c_.monitors = new MonitorPanel(this, plate_, clusters_);
  c_.stepButton = new QPushButton("Step", this);
  c_.stepButton->setObjectName("ButtonStep");
  c_.stepButton->setGeometry(622, 550, 68, 15);
  SetTip(c_.stepButton, "Ein Schritt, solange angehalten");
  c_.stepButton->setEnabled(plate_.Paused());
  connect(c_.stepButton, &QPushButton::clicked, this, &PlateWindow::ButtonStepClick);
  c_.tempoLabel = MakeValueLabel(this, "LabelTempo", "Tempo: max", QRect(622, 572, 66, 13));
  connect(&LanguageNotice::Instance(), &LanguageNotice::Changed, this, [this] { SetTempo(c_.tempoBar->value()); });
  c_.tempoBar = MakeScrollBar(this, "ScrollBarTempo", 0, kTempoMax, kTempoMax, 10, QPoint(690, 571));
  SetTip(c_.tempoBar, "Höchstens so viele Schritte je Sekunde (1 bis 1000, ganz rechts: so schnell wie möglich)");
  connect(c_.tempoBar, &QScrollBar::valueChanged, this, &PlateWindow::SetTempo);
  // Step beside "Anlager Dist. Blau", Tempo beside "Anlager Dist. Gelb".
  setTabOrder(Bar(mp::SettingId::BlueAttachDistance), c_.stepButton);
  setTabOrder(c_.stepButton, Bar(mp::SettingId::YellowAttachDistance));
  setTabOrder(Bar(mp::SettingId::YellowAttachDistance), c_.tempoBar);
}

int PlateWindow::TempoAt(int position) {
  return position >= kTempoMax ? 0 : static_cast<int>(std::lround(std::pow(10.0, position / 20.0)));
}

void PlateWindow::SetTempoRate(int stepsPerSecond) {
  if (!c_.tempoBar) return;
  const int position = stepsPerSecond <= 0 ? kTempoMax
                                           : std::clamp(static_cast<int>(std::lround(20.0 * std::log10(stepsPerSecond))), 0,
                                                        kTempoMax - 1);
  c_.tempoBar->setValue(position);
}

void PlateWindow::SetTempo(int position) {
  const int tempo = TempoAt(position);
  c_.tempoLabel->setText(tempo ? Tr("Tempo: %1/s").arg(tempo) : Tr("Tempo: max"));
  pacer_.SetTempo(tempo, paceClock_.nsecsElapsed());
  idleTimer_.setSingleShot(tempo > 0);
  if (idleTimer_.isActive()) idleTimer_.start(0);
}

void PlateWindow::ButtonPauseClick() {
  if (player_) {
    // While a scenario plays, Pause holds the scenario, not the plate.
    player_->held = !player_->held;
    Sync();
    WakeIdle();
    return;
  }
  Note(mp::Command::Of(mp::Op::Pause));
  Handle([&] { plate_.TogglePause(); });
}

void PlateWindow::Play(std::vector<mp::Command> commands) {
  // A scenario starts from a new plate, as in the runner.
  Guarded([&] { plate_.StartAfresh(); });
  emit PlayedCommand(mp::Op::Reset);
  // Its trace goes to the terminal, as before, and line by line to the window.
  traceSink_ = std::make_unique<LineSink>(std::cout, [this](const std::string& line) {
    emit TraceLine(QString::fromStdString(line));
  });
  trace_ = std::make_unique<std::ostream>(traceSink_.get());
  player_ = std::make_unique<ScenarioPlayer>(plate_, std::move(commands), *trace_);
  player_->OnError([this](const std::string& shown) { ShowErrorText(shown); });
  player_->afterCommand = [this](mp::Op op) { emit PlayedCommand(op); };
  Sync();
  WakeIdle();
}

double PlateWindow::PlayProgress() const { return player_ ? player_->Progress() : 1.0; }

void PlateWindow::PlayOne() {
  const std::int64_t before = plate_.Stats().steps;
  ScenarioPlayer::Result result = ScenarioPlayer::Result::Failed;
  Guarded([&] { result = player_->Advance(); });
  if (plate_.Stats().steps != before) emit Stepped();
  if (result != ScenarioPlayer::Result::Stepped) {
    const mp::Reason problem = result == ScenarioPlayer::Result::Done ? mp::Reason() : player_->Problem();
    player_.reset();
    Sync();
    emit PlayEnded(problem);
    // The plate goes on as before the play: at the Tempo, unless paused.
    ScheduleNextStep(plate_.Paused());
    return;
  }
  ScheduleNextStep(player_->held);
  Sync();
}

// One step and its frame, only while paused.
void PlateWindow::ButtonStepClick() {
  if (player_) {
    if (player_->held) PlayOne();
    if (c_.monitors) c_.monitors->Refresh();
    return;
  }
  if (!plate_.Paused()) return;
  // The runner steps only when not paused: the same step, in its words.
  Note(mp::Command::Of(mp::Op::Pause));
  if (session_) session_->Stepped();
  Note(mp::Command::Of(mp::Op::Pause));
  mp::StepOutcome outcome;
  Handle([&] { outcome = mp::TakeStep(plate_); });
  ReportOutcome(outcome);
  if (c_.monitors) c_.monitors->Refresh();
}

void PlateWindow::ShowError(const mp::Reason& why) {
  // German as the original shows it; English in the catalogue's words.
  ShowErrorText(mp::ErrorDisplayText(CurrentLanguage() == Language::German ? why.German() : why.English()));
}

void PlateWindow::ShowErrorText(const std::string& text) {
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

void PlateWindow::ReportOutcome(const mp::StepOutcome& outcome) {
  if (outcome.kind == mp::StepOutcome::Stepped) emit Stepped();
  if (outcome.kind == mp::StepOutcome::Failed) {
    SyncFromPlate();
    if (CurrentLanguage() == Language::German || outcome.why.Empty()) ShowErrorText(outcome.shown);
    else ShowError(outcome.why);
  }
}

void PlateWindow::Sync() {
  // The count shows "0000" until a command first shows it.
  SetFittingText(c_.count, plate_.CountShown() ? QString::number(plate_.Agents().Count()) : QString("0000"));
  // After a load the settings may differ from the bars: the bars follow
  // without running their handlers again.
  for (const mp::SettingInfo& info : mp::Settings()) {
    const int now = plate_.Get(info.id).value;
    const SettingControls& shown = c_.Of(info.id);
    SetFittingText(shown.value, QString::number(now));
    if (shown.bar->value() == now) continue;
    const QSignalBlocker quiet(shown.bar);
    shown.bar->setValue(now);
  }
  if (c_.cellsBox->isChecked() != plate_.FieldOn()) {
    const QSignalBlocker quiet(c_.cellsBox);
    c_.cellsBox->setChecked(plate_.FieldOn());
  }
  c_.image->SetForce(plate_.Get(mp::SettingId::MouseRadius).value, plate_.ForceSign() < 0);
  if (inspected_ >= 0) ShowInspection();
  const bool held = plate_.Paused() || PlayHeld();
  if (c_.stepButton) c_.stepButton->setEnabled(held);
  // Red while paused (or a played scenario is held), black while running.
  const QColor background = ToQColor(held ? mp::kRed : mp::kBlack);
  QPalette p = palette();
  if (p.color(QPalette::Window) != background) {
    p.setColor(QPalette::Window, background);
    setPalette(p);
  }
  if (plate_.ImageVersion() != shownVersion_) {
    shownVersion_ = plate_.ImageVersion();
    if (!VisibleOnly()) {
      c_.image->update();
    } else if (!pictures_->Busy()) {  // a picture in hand asks when it is shown
      ShowNextPicture();
    }
  }
}

void PlateWindow::SetScale(double scale) {
  if (scale == scale_) return;
  // Each control keeps its laid-out place and font size, the first time the
  // form is scaled, and takes them times the scale.
  static constexpr char kPlace[] = "laidOutPlace", kFont[] = "laidOutFont";
  const auto times = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->property(kPlace).isValid()) {
      w->setProperty(kPlace, w->geometry());
      w->setProperty(kFont, w->font().pixelSize());
    }
    const QRect at = w->property(kPlace).toRect();
    QFont font = w->font();
    font.setPixelSize(std::max(1, times(w->property(kFont).toInt())));
    w->setFont(font);
    w->setGeometry(times(at.x()), times(at.y()), times(at.width()), times(at.height()));
    if (auto* label = qobject_cast<QLabel*>(w)) ScaleFittingText(label, scale);
  }
  c_.cellsBox->setStyleSheet(QString("QCheckBox { spacing: %1px; } QCheckBox::indicator { width: %2px; height: %2px; }")
                                 .arg(times(4))
                                 .arg(times(11)));
  // The plate shows its 777 x 450 pixels scaled; the image's own size stays.
  c_.image->SetScale(scale);
  scale_ = scale;
  resize(times(kLaidOutSize.width()), times(kLaidOutSize.height()));
  update();
}

void PlateWindow::Inspect(int index) {
  const bool changed = index != inspected_;
  inspected_ = index;
  ShowInspection();
  if (changed) emit InspectedChanged(inspected_);
}

void PlateWindow::ShowInspection() {
  if (inspected_ >= plate_.Agents().Count()) {
    inspected_ = -1;
    emit InspectedChanged(-1);
  }
  PlateImage::Inspection view;
  if (inspected_ >= 0) {
    const mp::Agent& a = *plate_.Agents().Get(inspected_);
    view.at = QPoint(a.x, a.y);
    const int n = plate_.Agents().Count();
    // Entries may name positions a delete has left behind: those show nothing.
    const auto at = [&](std::int32_t i) { return QPoint(plate_.Agents().Get(i)->x, plate_.Agents().Get(i)->y); };
    for (std::size_t k = 0; k < a.neighbours.size(); ++k)
      if (a.neighbours[k] >= 0 && a.neighbours[k] < n && a.neighbours[k] != inspected_)
        view.neighbours << at(a.neighbours[k]);
    for (std::size_t k = 0; k < a.links.size(); ++k)
      if (a.links[k] >= 0 && a.links[k] < n) view.links << at(a.links[k]);
  }
  c_.image->SetInspection(std::move(view));
}

void PlateWindow::SetVisibleOnly(bool on) {
  plate_.paintEveryStep = !on;
  if (!on) ShowOwnImage();
}

// Asked when no picture is being painted, so the count holds no core for one.
int PlateWindow::ShownPerSecond() { return mp::ThreadsInUse() >= 4 ? 30 : 15; }

bool PlateWindow::ShowsPaintedPicture() const {
  return !showingOwn_ && !pictures_->Busy() && paintedVersion_ == plate_.ImageVersion();
}

void PlateWindow::ShowOwnImage() {
  const mp::Bitmap& image = plate_.Image();
  if (!showingOwn_) c_.image->SetPixels(image.Bits(), image.Width(), image.Height());
  showingOwn_ = true;
  c_.image->update();
}

void PlateWindow::ShowPicture() {
  if (pictures_->Busy()) return;  // asked again when the one in hand is shown
  shownClock_.start();
  std::vector<std::int32_t>& words = pictures_->NextWords();
  TheWindowProfile().Time(WindowProfile::Snapshot, [&] { mp::TakePictureSnapshot(plate_, words); });
  // Without a snapshot (the plate painted since, or its frame keeps an
  // earlier picture's pixels) the plate's own image is the picture.
  if (words.empty()) {
    ShowOwnImage();
    return;
  }
  paintedVersion_ = plate_.ImageVersion();
  if (!pictures_->Paint()) ShowOwnImage();
}

void PlateWindow::PictureReady(bool ok) {
  if (!VisibleOnly()) return;  // every step paints again: the plate's image is shown
  if (!ok) {
    ShowOwnImage();
    return;
  }
  const mp::Bitmap& picture = pictures_->Picture();
  c_.image->SetPixels(picture.Bits(), picture.Width(), picture.Height());
  showingOwn_ = false;
  c_.image->update();
  // Steps went on meanwhile: their picture follows.
  if (plate_.ImageVersion() != paintedVersion_) ShowNextPicture();
}

void PlateWindow::ShowNextPicture() {
  if (showTimer_.isActive()) return;
  // At most ShownPerSecond() a second: the steps between are not painted.
  const qint64 wait = 1000 / ShownPerSecond() - shownClock_.elapsed();
  showTimer_.start(static_cast<int>(std::max<qint64>(0, wait)));
}
