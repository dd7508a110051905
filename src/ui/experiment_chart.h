// The experiment's chart: one point per run of a measure against a varied
// setting, with the mean over the runs that share its value and a band of one
// standard deviation; with two varied settings, a heat map of the mean.
#pragma once

#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "experiment_results.h"

QT_BEGIN_NAMESPACE
class QChartView;
class QStackedLayout;
QT_END_NAMESPACE
class HeatMap;

class ExperimentChart : public QWidget {
  Q_OBJECT
 public:
  explicit ExperimentChart(QWidget* parent = nullptr);
  // Draws the results: column's measure (last row, or the mean of the last
  // `last` rows) against xColumn; against xColumn and yColumn as a heat map
  // when yColumn is not -1.
  void Show(const experiment::Results& results, int xColumn, int yColumn, int column, int last);
  // What is drawn, for the tests and the export.
  const std::vector<experiment::Results::Group>& Groups() const { return groups_; }
  const std::vector<experiment::Results::Point>& Points() const { return points_; }
  bool ShowsHeatMap() const;
  // The step between the ticks of the horizontal and the vertical axis where
  // they are whole numbers, else 0.
  std::pair<double, double> WholeTickSteps() const { return wholeSteps_; }
  // The chart as PNG or SVG bytes.
  QByteArray Png();
  QByteArray Svg();

 signals:
  // A run's point was double-clicked.
  void RunPicked(std::int64_t run);

 private:
  void Picked(double x, double measure);
  void DrawOn(QPainter& painter, QSize size);
  QSize PictureSize() const;

  QStackedLayout* stack_;
  QChartView* view_;
  HeatMap* heat_;
  std::pair<double, double> wholeSteps_{0, 0};
  std::vector<experiment::Results::Point> points_;
  std::vector<experiment::Results::Group> groups_;
};
