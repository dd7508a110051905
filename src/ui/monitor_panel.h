// The monitors beside the original controls: steps, steps per second, agents
// per kind, bonds and clusters. They refresh from a timer of their own, at most ten
// times a second, paused or not.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <deque>
#include <utility>

#include "plate/cluster_reading.h"
#include "plate/plate.h"

class MonitorPanel : public QObject {
  Q_OBJECT
 public:
  MonitorPanel(QWidget* window, const mp::Plate& plate, mp::ClusterReading& reading);

  QLabel *stepsCaption, *steps, *rateCaption, *rate, *kindsCaption, *kinds, *bondsCaption, *bonds;
  // Clusters (model/clusters.h), found when the monitors refresh.
  QLabel *clustersCaption, *clusters, *largestCaption, *largest;

  // Reads the plate's counters into the labels.
  void Refresh();

 private:
  void Show();
  const mp::Plate& plate_;
  mp::ClusterReading& clusters_;  // shared with the plot
  QTimer timer_;
  QElapsedTimer clock_;
  std::deque<std::pair<qint64, std::int64_t>> samples_;  // (ms, steps) over the last second
};
