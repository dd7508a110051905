// "Attract/Repel": acts on every release of the left, right or middle mouse
// button it receives, and not on keyboard activation.
#pragma once

#include <QPushButton>

class ForceButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;


 signals:
  // A left, right or middle button released on it.
  void MouseReleased();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
