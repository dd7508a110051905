// The panel beside the plate: counts over steps as a live plot (red, blue,
// yellow, attached attachers; bonds on their own axis), the seed, the mouse
// force and the recording. Samples thin out as a run grows long, so the
// plot costs the same at any length; they are what "Daten exportieren…"
// writes, in the runner's `record` format.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "plate/plate.h"

QT_BEGIN_NAMESPACE
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

class PlotPanel : public QWidget {
  Q_OBJECT
 public:
  PlotPanel(QWidget* parent, const mp::Plate& plate);

  // After each step: a sample when the step is due.
  void Sample();
  // Forgets every sample (reset, load).
  void Clear();
  // Redraws the plot and the labels from the samples and the plate.
  void Refresh();
  // The samples as CSV rows under the series header.
  std::string Csv() const;
  std::size_t Samples() const { return samples_.size(); }
  std::int64_t Interval() const { return interval_; }

  QChartView* Chart;
  QLineSeries *Red, *Blue, *Yellow, *Attached, *Largest, *Bonds;
  QLineEdit* SeedField;
  QLabel *SeedLabel, *MouseLabel, *RecordingLabel;
  QSpinBox* StepsPerFrame;
  QPushButton* ExportButton;

  static constexpr std::size_t kMostSamples = 1000;

 private:
  struct Point {
    std::int64_t step;
    int red, blue, yellow, attached, largest;
    std::int64_t bonds;
    std::string row;
  };
  const mp::Plate& plate_;
  std::vector<Point> samples_;
  std::int64_t interval_ = 1;  // steps between samples
  QValueAxis *steps_, *counts_, *bondsAxis_;
  std::size_t shown_ = 0;  // samples the plot shows
};
