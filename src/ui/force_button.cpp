/*
 * Accepts presses of three mouse buttons and answers their releases, which Qt sends here wherever
 * the pointer has moved by then.
 */
#include "force_button.h"

#include <QMouseEvent>

namespace {

bool Counts(Qt::MouseButton b) { return b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton; }

}  // namespace

void ForceButton::mousePressEvent(QMouseEvent* event) {
  // Taking right and middle presses too makes their releases come here.
  if (event->button() == Qt::LeftButton) QPushButton::mousePressEvent(event);
  else if (Counts(event->button())) event->accept();
  else QPushButton::mousePressEvent(event);
}

void ForceButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) QPushButton::mouseReleaseEvent(event);
  else event->accept();
  // For a left click the base class has sent clicked() by now, so MouseReleased follows it.
  if (Counts(event->button())) emit MouseReleased();
}
