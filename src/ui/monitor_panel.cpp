/*
 * Shows a plate's live figures as captioned labels at fixed places in the window: step count,
 * steps per second, agents by colour, bonds and clusters. The constructor builds the labels and
 * starts a clock and a repeating timer. Each tick goes through Refresh, which hands Show to the
 * window profile for timing under Monitors. Show reads the plate afresh and keeps a short history
 * of step counts, from which it derives the rate.
 */
#include "monitor_panel.h"

#include "widgets.h"
#include "window_profile.h"

MonitorPanel::MonitorPanel(QWidget* window, const mp::Plate& plate, mp::ClusterReading& reading)
    : QObject(window), plate_(plate), clusters_(reading) {
  auto label = [window](const char* name, const char* text, int x, int y, int w) {
    return MakeLabel(window, name, text, QRect(x, y, w, 13));
  };
  auto value = [window](const char* name, const char* text, int x, int y, int w) {
    return MakeValueLabel(window, name, text, QRect(x, y, w, 13));
  };
  stepsCaption = label("LabelSchritteCaption", "Schritte:", 622, 468, 76);
  steps = value("LabelSchritte", "0", 700, 468, 88);
  rateCaption = label("LabelRateCaption", "Schritte/s:", 622, 484, 76);
  rate = value("LabelRate", "0", 700, 484, 88);
  // This caption needs the full width, 622 to 788, that the other rows split between caption and
  // value, so its value sits 14 pixels below it.
  kindsCaption = label("LabelKindsCaption", "Rot / Blau / Gelb:", 622, 500, 166);
  kinds = value("LabelKinds", "0 / 0 / 0", 622, 514, 166);
  bondsCaption = label("LabelBindungenCaption", "Bindungen:", 622, 530, 76);
  bonds = value("LabelBindungen", "0", 700, 530, 88);
  // In the free space right of the buttons, under "MausRadius".
  clustersCaption = label("LabelClusterCaption", "Cluster:", 420, 500, 84);
  clusters = value("LabelCluster", "0", 510, 500, 96);
  largestCaption = label("LabelGroessterClusterCaption", "Größter Cluster:", 420, 516, 84);
  largest = value("LabelGroessterCluster", "0", 510, 516, 96);
  clock_.start();
  connect(&timer_, &QTimer::timeout, this, &MonitorPanel::Refresh);
  // Ten ticks a second give the one-second rate history about ten samples.
  timer_.start(100);
}

void MonitorPanel::Refresh() {
  TheWindowProfile().Time(WindowProfile::Monitors, [this] { Show(); });
}

void MonitorPanel::Show() {
  const mp::PlateStats& s = plate_.Stats();
  const qint64 now = clock_.elapsed();
  // "Neu", a load or a scenario's start sets the counter back: the rate
  // starts again from there instead of going negative.
  if (!samples_.empty() && s.steps < samples_.back().second) samples_.clear();
  // The new sample goes in before old ones are dropped, and the loop keeps at least one, so
  // front() below is valid even after a long pause or a reset.
  samples_.emplace_back(now, s.steps);
  while (samples_.size() > 1 && samples_.front().first < now - 1000) samples_.pop_front();
  const qint64 span = now - samples_.front().first;
  // Steps gained over the milliseconds spanned: from 500 to 800 steps in 1000 ms gives 300. With a
  // single sample the span is 0, and the rate shows 0 instead of dividing by zero.
  const double perSecond = span > 0 ? static_cast<double>(s.steps - samples_.front().second) * 1000.0 / span : 0.0;
  SetFittingText(steps, QString::number(s.steps));
  SetFittingText(rate, QString::number(qRound(perSecond)));
  SetFittingText(kinds, QString("%1 / %2 / %3").arg(s.red).arg(s.blue).arg(s.yellow));
  SetFittingText(bonds, QString::number(s.bonds));
  const mp::ClusterSummary& c = clusters_.Of(plate_);
  SetFittingText(clusters, QString::number(c.count));
  SetFittingText(largest, QString::number(c.largest));
}
