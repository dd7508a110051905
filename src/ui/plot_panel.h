// The panel beside the plate, in the plate's look: counts over steps as a
// live plot (red, blue, yellow, attached attachers, the largest cluster;
// bonds on their own axis) with a legend whose entries hide their lines, the
// seed, the mouse force, the kept series for "Daten exportieren…", the
// recording and the inspected agent. The plot starts at the first step with
// agents and thins its samples as a run grows long, so it costs the same at
// any length; the export keeps its own series, every step by default.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "plate/cluster_reading.h"
#include "plate/plate.h"
#include "plate/series_store.h"

QT_BEGIN_NAMESPACE
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

class PlotPanel : public QWidget {
  Q_OBJECT
 public:
  PlotPanel(QWidget* parent, const mp::Plate& plate, mp::ClusterReading& clusters);

  // After each step: a plot sample and a kept row when they are due.
  void Sample();
  // Forgets every sample and kept row ("Neu", load).
  void Clear();
  // Redraws the plot and the labels from the samples and the plate.
  void Refresh();
  // The kept series as CSV, the runner's `record` columns.
  std::string Csv() const { return kept_.Csv(); }
  const mp::SeriesStore& Kept() const { return kept_; }
  // Rows kept at most; a smaller bound for tests.
  void LimitKept(std::size_t rows);
  std::size_t Samples() const { return samples_.size(); }
  std::int64_t Interval() const { return interval_; }
  // The first step plotted: the first with agents since "Neu" or a load (-1: none yet).
  std::int64_t FirstPlotted() const { return first_; }
  // The agent shown under "Punkt" (-1: none); Refresh keeps it current.
  void ShowAgent(int index);
  // Takes a seed typed into the field; false, with the reason shown, when it cannot.
  bool TakeSeed(std::uint32_t& seed);

  QChartView* chart;
  QLineSeries *red, *blue, *yellow, *attached, *largest, *bonds;
  QList<QCheckBox*> legend;  // one entry per line, in the order above; unticked hides the line
  QLineEdit* seedField;
  QLabel *seedLabel, *seedMessage, *mouseLabel, *recordingLabel, *keptLabel, *inspectLabel;
  QSpinBox *stepsPerFrame, *keptEvery;
  QPushButton* exportButton;

  static constexpr std::size_t kMostSamples = 1000;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateChart();
  void CreateFields();
  void LayOut();
  void Redraw();
  struct Point {
    std::int64_t step;
    int red, blue, yellow, attached, largest;
    std::int64_t bonds;
  };
  QWidget* LegendRow();
  void KeptEveryChanged(int every);
  void ShowKept();

  const mp::Plate& plate_;
  mp::ClusterReading& clusters_;  // shared with the monitors
  std::vector<Point> samples_;
  std::int64_t interval_ = 1;  // steps between samples
  std::int64_t first_ = -1;
  int agent_ = -1;
  void DescribeAgent();
  // The inspected agent's bonds and state in words.
  QString BondsInWords(const mp::Agent& a);
  QString StateInWords(const mp::Agent& a);
  mp::SeriesStore kept_;
  QValueAxis *steps_, *counts_, *bondsAxis_;
  std::size_t shown_ = 0;  // samples the plot shows
};
