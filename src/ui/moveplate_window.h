// TMovePlate: the program's window. It mirrors the plate's controls, labels
// and colour, forwards user events to the plate's handlers, drives the steps
// from idle processing and shows errors in the stop box.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "plate.h"

class ForceButton;
class PlateImage;

class TMovePlate : public QWidget {
  Q_OBJECT
 public:
  explicit TMovePlate(QWidget* parent = nullptr);
  ~TMovePlate() override;

  mp::Plate& Plate() { return plate_; }
  bool IdleActive() const { return idleTimer_.isActive(); }
  bool ShowingError() const { return showingError_; }

  // Controls, named as in the layout.
  PlateImage* ImagePaint;
  QLabel *Label1, *Label2, *Label3, *Label_Radius, *Label4, *LabelInterakt, *Label5, *Label_MinDist, *Label6,
      *Label_Sichtfeld;
  QScrollBar *ScrollBar1, *ScrollBar_DistGelb, *ScrollBar_MinDist, *ScrollBar_DistBlau;
  QPushButton *Button_Delete, *Button_Create, *ButtonPause, *ButtonCreateB, *ButtonCreateY;
  ForceButton* Button2;
  QCheckBox* CheckB_Zellen;

  // One pass of idle processing: a step unless paused.
  void ApplicationEvents1Idle();

 private:
  void CreateControls();
  void ConnectControls();
  // Runs a handler of the plate; an error it raises goes to the stop box.
  void Handle(const std::function<void()>& handler);
  void ShowError(const std::string& message);
  void SyncFromPlate();
  void WakeIdle();

  mp::Plate plate_;
  QTimer idleTimer_;
  std::uint64_t shownVersion_ = 0;
  bool showingError_ = false;
};
