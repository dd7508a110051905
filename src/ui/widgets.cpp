#include "widgets.h"

QFont Tahoma(int pixels) {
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

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setFont(Tahoma(11));
  MakeWhite(l);
  l->setGeometry(geometry);
  return l;
}

QScrollBar* MakeScrollBar(QWidget* parent, const char* name, int min, int max, int value, int page, QPoint at) {
  auto* s = new QScrollBar(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(min, max);
  s->setValue(value);
  s->setPageStep(page);
  s->setSingleStep(1);
  s->setFocusPolicy(Qt::StrongFocus);
  s->setGeometry(at.x(), at.y(), 97, 15);
  return s;
}
