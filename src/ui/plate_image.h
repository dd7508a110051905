// ImagePaint: shows the plate's visible image and reports the pointer and
// clicks the way the plate expects them.
#pragma once

#include <QImage>
#include <QWidget>
#include <QVector>
#include <optional>

class PlateImage : public QWidget {
  Q_OBJECT
 public:
  explicit PlateImage(QWidget* parent = nullptr);

  // The pixels to show (0xFFRRGGBB rows); they stay owned by the plate.
  void SetPixels(const std::uint32_t* bits, int width, int height);

  // Shown at scale times its pixels: whole pixels at whole scales, smooth
  // ones between; pointer positions are mapped back to plate pixels.
  void SetScale(double scale);
  double Scale() const { return scale_; }
  // The plate pixel under a position on the widget.
  QPoint PlatePixel(QPointF position) const;

  // The mouse force's circle: its radius (none at 0) and whether it attracts.
  void SetForce(int radius, bool attracts);
  // Where the circle is drawn while the pointer is over the image.
  bool PointerInside() const { return inside_; }

  // The inspected agent over the picture: a ring at it, lines to its
  // neighbours (white) and its links (green); none when at is null.
  struct Inspection {
    std::optional<QPoint> at;
    QVector<QPoint> neighbours, links;
  };
  void SetInspection(Inspection inspection);
  const Inspection& Inspected() const { return inspection_; }


 signals:
  // The pointer over the image, at a plate pixel.
  void PointerMoved(int x, int y);
  // A left press and release on the plate: a click.
  void Clicked();
  void RightClicked(int x, int y);
  // Before the pixels are shown (connected directly): the plate paints a
  // picture it has not painted yet.
  void AboutToPaint();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The picture and what is drawn over it.
  void Present();
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage image_;
  double scale_ = 1.0;
  // The plate's rectangle in plate pixels.
  QRect PlateRect() const;
  bool leftPressed_ = false;  // a left press began on the image and may become a click
  bool inside_ = false;
  QPoint pointer_;
  int radius_ = 0;
  Inspection inspection_;
  bool attracts_ = false;
};
