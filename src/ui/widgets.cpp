#include "widgets.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "language.h"

namespace {

class PlateScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // A handled key is accepted here, so it doesn't travel on to the parent widget; triggerAction
    // keeps the value within the range.
    const auto act = [&](SliderAction action) {
      triggerAction(action);
      event->accept();
    };
    switch (event->key()) {
      case Qt::Key_Right: case Qt::Key_Down: return act(SliderSingleStepAdd);
      case Qt::Key_Left: case Qt::Key_Up: return act(SliderSingleStepSub);
      case Qt::Key_PageDown: return act(SliderPageStepAdd);
      case Qt::Key_PageUp: return act(SliderPageStepSub);
      case Qt::Key_Home: return act(SliderToMinimum);
      case Qt::Key_End: return act(SliderToMaximum);
      default: QScrollBar::keyPressEvent(event);
    }
  }
};

constexpr char kLaidOutWidth[] = "laidOutWidth", kScale[] = "laidOutScale", kCaptionRight[] = "captionRight";

}  // namespace

QFont Tahoma(int pixels) {
  // The controls are laid out for Tahoma; Wine's metric-compatible copy
  // (Debian's fonts-wine) keeps every caption in its box.
  static const bool loaded = [] {
    // The static runs this once per program: the first file that loads ends the search, and the
    // message appears at most once.
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"})
      if (QFontDatabase::addApplicationFont(file) >= 0) return true;
    std::fprintf(stderr, "moveplate: Tahoma is missing (Debian's fonts-wine); a narrow font stands in for it\n");
    return false;
  }();
  (void)loaded;
  QFont::insertSubstitutions("Tahoma", {"DejaVu Sans Condensed", "Liberation Sans Narrow", "Arial"});
  QFont font("Tahoma");
  font.setPixelSize(pixels);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

void MakeWhite(QWidget* widget) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  widget->setPalette(p);
}

void TakePlateLook(QWidget* widget) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, Qt::black);
  p.setColor(QPalette::WindowText, Qt::white);
  p.setColor(QPalette::Base, QColor(32, 32, 32));
  p.setColor(QPalette::AlternateBase, QColor(48, 48, 48));
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
  widget->setFont(Tahoma(11));
}

void PaintFocusMark(QWidget* container, QPainter& painter, const QWidget* except) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || focused == except || !focused->hasFocus() || !container->isAncestorOf(focused)) return;
  painter.setPen(QPen(QColor(255, 200, 0), 2));
  painter.setBrush(Qt::NoBrush);
  // The container paints beneath its children, so the mark must lie outside the control: a control
  // at x = 10 gets its left line centred on 8.5, covering 7.5 to 9.5.
  painter.drawRect(QRectF(QRect(focused->mapTo(container, QPoint(0, 0)), focused->size())).adjusted(-1.5, -1.5, 1.5, 1.5));
}

void WatchFocus(QWidget* container) {
  QObject::connect(qApp, &QApplication::focusChanged, container, [container](QWidget* from, QWidget* to) {
    // Both ends matter: a control losing the focus needs its mark erased, one gaining it needs the
    // mark drawn.
    if ((from && container->isAncestorOf(from)) || (to && container->isAncestorOf(to))) container->update();
  });
}

QLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setFont(Tahoma(11));
  MakeWhite(l);
  l->setGeometry(geometry);
  l->setProperty(kLaidOutWidth, geometry.width());
  SetFittingText(l, text);  // a label grows with its text, as the original's do
  return l;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QRect geometry) {
  QLabel* l = MakeValueLabel(parent, name, QString(), geometry);
  l->setProperty(kCaptionRight, geometry.x() + geometry.width());
  SetWords(l, text);
  return l;
}

void SetFittingText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
  if (label->property(kLaidOutWidth).isNull()) return;
  const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 2;
  const double scale = label->property(kScale).isValid() ? label->property(kScale).toDouble() : 1.0;
  const int laidOut = static_cast<int>(std::lround(label->property(kLaidOutWidth).toInt() * scale));
  const int width = std::max(laidOut, needed);
  // A caption in English may be longer than the German it was laid out for:
  // it grows to the left, so it keeps clear of its value. German grows to
  // the right, as the original's labels do.
  if (label->property(kCaptionRight).isValid()) {
    const int right = static_cast<int>(std::lround(label->property(kCaptionRight).toInt() * scale));
    const int left = CurrentLanguage() == Language::English ? right - width : right - laidOut;
    label->setGeometry(std::max(0, left), label->y(), width, label->height());
    return;
  }
  label->resize(width, label->height());
}

void ScaleFittingText(QLabel* label, double scale) {
  if (label->property(kLaidOutWidth).isNull()) return;
  label->setProperty(kScale, scale);
  SetFittingText(label, label->text());
}

QScrollBar* MakeScrollBar(QWidget* parent, const char* name, int min, int max, int value, int page, QPoint at) {
  auto* s = new PlateScrollBar(Qt::Horizontal, parent);
  s->setObjectName(name);
  // The range goes first because setValue clamps to the range in force, which starts at 0 to 99.
  s->setRange(min, max);
  s->setValue(value);
  s->setPageStep(page);
  s->setSingleStep(1);
  s->setFocusPolicy(Qt::StrongFocus);
  s->setGeometry(at.x(), at.y(), 97, 15);
  // The arrows take the text colour, which is white on the plate's black:
  // dark on the bar's light buttons, they can be seen.
  QPalette p = s->palette();
  p.setColor(QPalette::WindowText, QColor(40, 40, 40));
  p.setColor(QPalette::ButtonText, QColor(40, 40, 40));
  s->setPalette(p);
  return s;
}

void PlaceBeside(QWidget* window, const QWidget* main, QSize wanted) {
  const QRect screen = main->screen()->availableGeometry();
  // Room for a window manager's frame and title, which the window lacks
  // until it is first shown.
  const QSize frame(16, 40);
  // No smaller than its layout allows, which may be more than wanted.
  const QSize size = wanted.expandedTo(window->minimumSizeHint()).boundedTo(screen.size() - frame);
  const QRect beside = main->frameGeometry();
  int x = beside.right() + 1;
  if (x + size.width() + frame.width() > screen.right() + 1) x = beside.left() - size.width() - frame.width();
  if (x < screen.left()) x = screen.right() + 1 - size.width() - frame.width();
  const int y = std::clamp(beside.top(), screen.top(), screen.bottom() + 1 - size.height() - frame.height());
  window->resize(size);
  window->move(std::max(x, screen.left()), y);
}
