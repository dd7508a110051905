/*
 * Shows an experiment's results as a heat map when two varied columns are chosen, otherwise as a
 * chart of the runs with their mean and a band of one standard deviation. Show computes the points
 * and groups, fills one of the two stacked pages and brings it to the front. The PNG and SVG
 * exports draw whichever page is in front through DrawOn. A double click on a run's point goes
 * through Picked, which finds the run and emits RunPicked.
 */
#include "experiment_chart.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QStackedLayout>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "column_names.h"
#include "language.h"

// The mean over the runs of each pair of values, as coloured cells: dark
// blue for the least, yellow for the most.
class HeatMap : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<experiment::Results::Group> groups;
  QString xName, yName, measure;
  // A value as its column shows it: the field switch as "an" and "aus".
  static QString Value(const QString& column, double v) {
    // The test compares labels, not raw names, so the "cells" column matches too: it has the same
    // label as "set_cells".
    if (column == experiment::ColumnLabel("set_cells")) return v ? Tr("an") : Tr("aus");
    return QString::number(v);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Draw(painter, size());
  }
  // Takes the size as an argument instead of the widget's own, so the exports can draw at another
  // size with the same code.
  void Draw(QPainter& painter, QSize size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    std::set<double> xs, ys;
    double least = INFINITY, most = -INFINITY;
    for (const auto& g : groups) {
      xs.insert(g.x);
      ys.insert(g.y);
      least = std::min(least, g.mean);
      most = std::max(most, g.mean);
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, size.width(), 24), Qt::AlignCenter, measure + Tr(" (Mittel)"));
    // Without groups only the title is drawn: there would be no columns to divide the width by,
    // and least and most would still be infinite.
    if (groups.empty()) return;
    // The margins hold the row values on the left, the scale on the right and the column values
    // and name below. At 640 x 420 the area is 470 x 340, so five x values get cells 94 wide.
    const QRect area(70, 30, size.width() - 170, size.height() - 80);
    const double w = area.width() / double(xs.size()), h = area.height() / double(ys.size());
    const std::vector<double> xv(xs.begin(), xs.end()), yv(ys.begin(), ys.end());
    const auto colour = [&](double v) {
      // When all means are equal, the middle colour is used instead of dividing by zero.
      const double t = most > least ? (v - least) / (most - least) : 0.5;
      return QColor::fromRgbF(float(0.27 + 0.72 * t), float(0.0 + 0.9 * t), float(0.33 + 0.1 * (1 - t) - 0.3 * t));
    };
    for (const auto& g : groups) {
      // A cell's place is the rank of its value among the distinct sorted ones, not its size: 1, 2
      // and 10 fill three columns of equal width. A pair of values without a group stays white.
      const auto ix = std::lower_bound(xv.begin(), xv.end(), g.x) - xv.begin();
      const auto iy = std::lower_bound(yv.begin(), yv.end(), g.y) - yv.begin();
      // Painter coordinates grow downwards, so the smallest y value is placed at the bottom by
      // counting up from there.
      const QRectF cell(area.left() + ix * w, area.bottom() - (iy + 1) * h, w, h);
      painter.fillRect(cell, colour(g.mean));
      if (w > 40 && h > 16) {
        // Black text on the bright upper part of the scale, white on the darker rest.
        painter.setPen(g.mean - least > 0.6 * (most - least) ? Qt::black : Qt::white);
        painter.drawText(cell, Qt::AlignCenter, QString::number(g.mean, 'g', 4));
      }
    }
    painter.setPen(Qt::black);
    for (std::size_t k = 0; k < xv.size(); ++k)
      painter.drawText(QRectF(area.left() + k * w, area.bottom() + 2, w, 16), Qt::AlignCenter, Value(xName, xv[k]));
    for (std::size_t k = 0; k < yv.size(); ++k)
      painter.drawText(QRectF(0, area.bottom() - (k + 1) * h, 66, h), Qt::AlignRight | Qt::AlignVCenter,
                       Value(yName, yv[k]));
    painter.drawText(QRect(area.left(), area.bottom() + 20, area.width(), 20), Qt::AlignCenter, xName);
    painter.save();
    // After the turn by -90 degrees the rectangle's width runs along the vertical axis, so the
    // name reads upwards, centred on the area.
    painter.translate(12, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-area.height() / 2, -10, area.height(), 20), Qt::AlignCenter, yName);
    painter.restore();
    // The scale beside it.
    const QRect scale(area.right() + 20, area.top(), 20, area.height());
    // One line of pixels at a time, from the least at the bottom to the most at the top. The lower
    // bound of 1 avoids dividing by zero when the scale is one pixel high.
    for (int k = 0; k < scale.height(); ++k)
      painter.fillRect(scale.left(), scale.bottom() - k, scale.width(), 1,
                       colour(least + (most - least) * k / std::max(scale.height() - 1, 1)));
    painter.drawText(scale.right() + 4, scale.top() + 10, QString::number(most, 'g', 4));
    painter.drawText(scale.right() + 4, scale.bottom(), QString::number(least, 'g', 4));
  }
};

ExperimentChart::ExperimentChart(QWidget* parent) : QWidget(parent) {
  stack_ = new QStackedLayout(this);
  view_ = new QChartView(new QChart, this);
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setObjectName("experimentChartView");
  heat_ = new HeatMap(this);
  heat_->setObjectName("experimentHeatMap");
  stack_->addWidget(view_);
  stack_->addWidget(heat_);
  setMinimumSize(480, 320);
}

bool ExperimentChart::ShowsHeatMap() const { return stack_->currentWidget() == heat_; }

namespace {

// Ticks at whole numbers, a round step apart (1, 2 or 5 times a power of
// ten), for settings and counts: no tick between two whole values.
double WholeTicks(QValueAxis& axis) {
  const double low = std::floor(axis.min()), high = std::ceil(axis.max());
  // The least of 1, 2, 5, 10, 20, 50, ... that leaves at most 8 steps.
  double step = 1;
  // The factors 2, 2.5, 2 repeat, giving 1, 2, 5, 10, 20, 50. For 0 to 37, steps of 1 and 2 leave
  // 37 and 18.5 intervals, and 5 leaves 7.4, so 5 is taken.
  for (int k = 0; (high - low) / step > 8; ++k) step *= k % 3 == 1 ? 2.5 : 2;
  // Widens the range to multiples of the step, 0 to 40 in that example. This can add a step beyond
  // the 8 counted above: 3 to 43 becomes 0 to 45.
  axis.setRange(std::floor(low / step) * step, std::ceil(high / step) * step);
  axis.setTickType(QValueAxis::TicksDynamic);
  axis.setTickAnchor(0);
  axis.setTickInterval(step);
  axis.setLabelFormat("%d");
  return step;
}

}  // namespace

void ExperimentChart::Show(const experiment::Results& results, int xColumn, int yColumn, int column, int last) {
  points_ = results.Points(xColumn, yColumn, column, last);
  groups_ = experiment::Results::Groups(points_);
  const auto name = [&](int c) { return c >= 0 ? experiment::ColumnLabel(results.Columns()[std::size_t(c)]) : QString(); };
  const QString measure = name(column) + (last > 1 ? Tr(" (Mittel der letzten %1)").arg(last) : QString());
  // A negative yColumn means that only one column is varied.
  if (yColumn >= 0) {
    heat_->groups = groups_;
    heat_->xName = name(xColumn);
    heat_->yName = name(yColumn);
    heat_->measure = measure;
    stack_->setCurrentWidget(heat_);
    heat_->update();
    return;
  }
  stack_->setCurrentWidget(view_);
  auto* chart = new QChart;
  chart->setTitle(measure);
  auto* runs = new QScatterSeries;
  runs->setName(Tr("Läufe"));
  runs->setMarkerSize(7);
  for (const auto& p : points_) runs->append(p.x, p.measure);
  auto* mean = new QLineSeries;
  mean->setName(Tr("Mittel"));
  // An area series does not own its edges: the chart does.
  auto *upper = new QLineSeries(chart), *lower = new QLineSeries(chart);
  for (const auto& g : groups_) {
    mean->append(g.x, g.mean);
    upper->append(g.x, g.mean + g.deviation);
    lower->append(g.x, g.mean - g.deviation);
  }
  auto* band = new QAreaSeries(upper, lower);
  band->setName(Tr("± 1 Standardabweichung"));
  band->setColor(QColor(70, 130, 180, 70));
  band->setBorderColor(QColor(70, 130, 180, 120));
  chart->addSeries(band);
  chart->addSeries(mean);
  chart->addSeries(runs);
  // The default axes are made from the series already in the chart, so this has to follow the
  // addSeries calls.
  chart->createDefaultAxes();
  // Every column counts or sets whole things: whole ticks on both axes, also
  // for means between them.
  wholeSteps_ = {0, 0};
  for (const auto& [orientation, title] : {std::pair{Qt::Horizontal, name(xColumn)}, std::pair{Qt::Vertical, name(column)}}) {
    if (chart->axes(orientation).isEmpty()) continue;
    QAbstractAxis* axis = chart->axes(orientation).first();
    axis->setTitleText(title);
    if (auto* values = qobject_cast<QValueAxis*>(axis))
      (orientation == Qt::Horizontal ? wholeSteps_.first : wholeSteps_.second) = WholeTicks(*values);
  }
  connect(runs, &QScatterSeries::doubleClicked, this, [this](const QPointF& at) { Picked(at.x(), at.y()); });
  // setChart hands the previous chart back to the caller, so it is remembered first and deleted
  // once the view has let go of it. Its series go with it.
  QChart* old = view_->chart();
  view_->setChart(chart);
  delete old;
}

void ExperimentChart::Picked(double x, double measure) {
  const experiment::Results::Point* best = nullptr;
  // Only runs at exactly this x count, and the nearest measure wins: with runs at 10 and 14, a
  // click at 13 picks 14. On a tie the earlier point stays, and without a match nothing is
  // emitted.
  for (const auto& p : points_)
    if (p.x == x && (!best || std::abs(p.measure - measure) < std::abs(best->measure - measure))) best = &p;
  if (best) emit RunPicked(best->run);
}

void ExperimentChart::DrawOn(QPainter& painter, QSize size) {
  if (ShowsHeatMap()) {
    heat_->Draw(painter, size);
    return;
  }
  view_->render(&painter, QRectF(QPointF(0, 0), size));
}

// The chart at the size it is shown (a heat map at least 640 x 420).
QSize ExperimentChart::PictureSize() const {
  const QSize shown = stack_->currentWidget()->size();
  // Width and height are raised separately: 500 x 600 becomes 640 x 600.
  return ShowsHeatMap() ? shown.expandedTo(QSize(640, 420)) : shown;
}

QByteArray ExperimentChart::Png() {
  const QSize size = PictureSize();
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    DrawOn(painter, size);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray ExperimentChart::Svg() {
  const QSize size = PictureSize();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle("MovePlate-Experiment");
  {
    // The generator completes the document when the painter ends, so the block must close before
    // the bytes are returned.
    QPainter painter(&svg);
    DrawOn(painter, size);
  }
  return bytes;
}
