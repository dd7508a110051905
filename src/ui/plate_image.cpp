/*
 * Shows a borrowed pixel buffer at a scale and draws the force circle and the inspected agent over
 * it, leaving the pixels untouched. Pointer events are turned into plate pixels by PlatePixel and
 * leave as signals. Setters and pointer handlers only store state and ask for an update; the
 * drawing happens in paintEvent, which first emits AboutToPaint so that a directly connected slot
 * can finish the pixels, then runs Present.
 */
#include "plate_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <chrono>
#include <cmath>

#include "window_profile.h"

PlateImage::PlateImage(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlateImage::SetPixels(const std::uint32_t* bits, int width, int height) {
  // The QImage wraps the buffer without copying it, so the buffer must outlive its use here. No
  // repaint is requested: the caller does that.
  image_ = QImage(reinterpret_cast<const uchar*>(bits), width, height, width * 4, QImage::Format_RGB32);
}

void PlateImage::SetScale(double scale) {
  scale_ = scale;
  update();
}

QPoint PlateImage::PlatePixel(QPointF position) const {
  // Floor, not truncation: at scale 2 a position of -1 gives pixel -1, outside the plate, where a
  // plain cast would give 0.
  return QPoint(static_cast<int>(std::floor(position.x() / scale_)), static_cast<int>(std::floor(position.y() / scale_)));
}

QRect PlateImage::PlateRect() const {
  return image_.isNull() ? QRect(QPoint(0, 0), size()) : image_.rect();
}

void PlateImage::SetForce(int radius, bool attracts) {
  if (radius == radius_ && attracts == attracts_) return;
  radius_ = radius;
  attracts_ = attracts;
  if (inside_) update();
}

void PlateImage::SetInspection(Inspection inspection) {
  // Empty after empty changes nothing; empty after an agent goes on, to erase the old marks.
  if (!inspection.at && !inspection_.at) return;
  inspection_ = std::move(inspection);
  update();
}

void PlateImage::paintEvent(QPaintEvent*) {
  emit AboutToPaint();
  // Started after the signal, so work done in its slots is not counted as presenting.
  const auto start = std::chrono::steady_clock::now();
  Present();
  TheWindowProfile().seconds[WindowProfile::Presenting] +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PlateImage::Present() {
  QPainter painter(this);
  if (scale_ != 1.0) {
    // Whole scales repeat each pixel; others are smoothed rather than uneven.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale_ != std::floor(scale_));
    painter.setRenderHint(QPainter::Antialiasing, true);
    // From here on coordinates, radii and pen widths are in plate pixels.
    painter.scale(scale_, scale_);
  }
  if (image_.isNull()) painter.fillRect(PlateRect(), Qt::white);
  else painter.drawImage(0, 0, image_);
  // The mouse force over the picture, never in it: cyan attracts, magenta repels.
  if (inside_ && radius_ > 0) {
    painter.setPen(QPen(attracts_ ? QColor(0, 220, 220) : QColor(230, 0, 200), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(pointer_), radius_, radius_);
  }
  if (inspection_.at) {
    const QPoint at = *inspection_.at;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1, Qt::DashLine));
    for (const QPoint& n : inspection_.neighbours) painter.drawLine(at, n);
    painter.setPen(QPen(QColor(0, 255, 90), 2));
    for (const QPoint& l : inspection_.links) painter.drawLine(at, l);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QPointF(at), 7, 7);
  }
}

void PlateImage::enterEvent(QEnterEvent* event) {
  inside_ = true;
  pointer_ = PlatePixel(event->position());
  update();
}

void PlateImage::leaveEvent(QEvent*) {
  inside_ = false;
  update();
}

void PlateImage::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held after a press here, Qt keeps reporting moves
  // outside the image too, with negative or far positions.
  const QPoint p = PlatePixel(event->position());
  // Compared before pointer_ is overwritten; at scale 2, positions 10 and 11 are both pixel 5 and
  // need no repaint.
  if (radius_ > 0 && p != pointer_) update();
  pointer_ = p;
  inside_ = PlateRect().contains(p);
  emit PointerMoved(p.x(), p.y());
}

void PlateImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftPressed_ = true;
  if (event->button() == Qt::RightButton) {
    const QPoint p = PlatePixel(event->position());
    emit RightClicked(p.x(), p.y());
  }
}

// Qt sends press, release, double click, release: disarming here makes the last release emit
// nothing, so the pair gives one Clicked.
void PlateImage::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is no click.
  if (event->button() == Qt::LeftButton) leftPressed_ = false;
}

void PlateImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool click = leftPressed_ && PlateRect().contains(PlatePixel(event->position()));
  // Cleared before emitting, so a slot that runs its own event loop finds no press pending.
  leftPressed_ = false;
  if (click) emit Clicked();
}
