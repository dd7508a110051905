#include "plot_panel.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "model/clusters.h"
#include "plate/series.h"

namespace {

QLineSeries* NewSeries(QChart* chart, const QString& name, QColor colour) {
  auto* s = new QLineSeries(chart);
  s->setName(name);
  s->setPen(QPen(colour, 1.5));
  chart->addSeries(s);
  return s;
}

}  // namespace

PlotPanel::PlotPanel(QWidget* parent, const mp::Plate& plate) : QWidget(parent), plate_(plate) {
  setObjectName("PlotPanel");
  auto* chart = new QChart;
  chart->setTitle("Verlauf");
  chart->legend()->setAlignment(Qt::AlignBottom);
  Red = NewSeries(chart, "Rot", QColor(220, 0, 0));
  Blue = NewSeries(chart, "Blau", QColor(0, 0, 230));
  Yellow = NewSeries(chart, "Gelb", QColor(200, 170, 0));
  Attached = NewSeries(chart, "Angelagert", QColor(0, 150, 0));
  Largest = NewSeries(chart, "Größter Cluster", QColor(150, 0, 150));
  Bonds = NewSeries(chart, "Bindungen", QColor(90, 90, 90));
  steps_ = new QValueAxis(chart);
  steps_->setTitleText("Schritt");
  steps_->setLabelFormat("%d");
  counts_ = new QValueAxis(chart);
  counts_->setTitleText("Anzahl");
  counts_->setLabelFormat("%d");
  bondsAxis_ = new QValueAxis(chart);
  bondsAxis_->setTitleText("Bindungen");
  bondsAxis_->setLabelFormat("%d");
  chart->addAxis(steps_, Qt::AlignBottom);
  chart->addAxis(counts_, Qt::AlignLeft);
  chart->addAxis(bondsAxis_, Qt::AlignRight);
  for (QLineSeries* s : {Red, Blue, Yellow, Attached, Largest, Bonds}) {
    s->attachAxis(steps_);
    s->attachAxis(s == Bonds ? bondsAxis_ : counts_);
  }
  // A click on a legend entry hides its line or shows it again; the entry
  // stays, greyed while its line is hidden.
  for (QLegendMarker* marker : chart->legend()->markers()) {
    connect(marker, &QLegendMarker::clicked, this, [marker] {
      QAbstractSeries* line = marker->series();
      line->setVisible(!line->isVisible());
      marker->setVisible(true);
      marker->setLabelBrush(line->isVisible() ? QBrush(Qt::black) : QBrush(Qt::gray));
    });
  }
  Chart = new QChartView(chart, this);
  Chart->setObjectName("Chart");
  Chart->setRenderHint(QPainter::Antialiasing, false);
  Chart->setMinimumSize(380, 330);

  SeedLabel = new QLabel(this);
  SeedLabel->setObjectName("LabelSeed");
  SeedField = new QLineEdit(this);
  SeedField->setObjectName("SeedField");
  SeedField->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{1,10}"), SeedField));
  SeedField->setPlaceholderText("Seed (0 … 4294967295)");
  SeedField->setToolTip("Startwert des Zufallsgenerators; gilt sofort und bei \"Neu\". 0 ist das ursprüngliche Programm.");
  MouseLabel = new QLabel(this);
  MouseLabel->setObjectName("LabelMaus");
  RecordingLabel = new QLabel(this);
  RecordingLabel->setObjectName("LabelAufnahme");
  StepsPerFrame = new QSpinBox(this);
  StepsPerFrame->setObjectName("StepsPerFrame");
  StepsPerFrame->setRange(1, 1000);
  StepsPerFrame->setPrefix("Schritte je Aufnahmebild: ");

  StepsPerFrame->setToolTip("Wie viele Schritte zwischen zwei Bildern einer Aufnahme liegen");
  Chart->setToolTip("Anzahl der Punkte je Farbe, angelagerte Anlagerer, der größte Cluster und Bindungen über die Schritte");
  ExportButton = new QPushButton("Daten exportieren…", this);
  ExportButton->setObjectName("ButtonExport");
  ExportButton->setToolTip("Schreibt die Zählwerte des Verlaufs als CSV-Datei");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 4, 6, 6);
  layout->addWidget(Chart, 1);
  layout->addWidget(SeedLabel);
  layout->addWidget(SeedField);
  layout->addWidget(MouseLabel);
  layout->addWidget(StepsPerFrame);
  layout->addWidget(RecordingLabel);
  layout->addWidget(ExportButton);
  Refresh();
}

void PlotPanel::Sample() {
  const mp::PlateStats& s = plate_.Stats();
  if (s.Steps % interval_ != 0) return;
  const mp::Attached attached = mp::CountAttached(plate_);
  const mp::ClusterSummary clusters = mp::SummariseClusters(plate_.Agents);
  samples_.push_back({s.Steps, s.Red, s.Blue, s.Yellow, static_cast<int>(attached.Blue + attached.Yellow),
                      clusters.Largest, s.Bonds, mp::SeriesRow(plate_, clusters)});
  if (samples_.size() >= kMostSamples) {
    // Every other sample goes and the interval doubles: a long run keeps
    // its whole course at half the detail.
    std::vector<Point> kept;
    kept.reserve(kMostSamples);
    interval_ *= 2;
    for (Point& p : samples_)
      if (p.step % interval_ == 0) kept.push_back(std::move(p));
    samples_ = std::move(kept);
    shown_ = 0;
  }
}

void PlotPanel::Clear() {
  samples_.clear();
  interval_ = 1;
  shown_ = 0;
  Refresh();
}

void PlotPanel::Refresh() {
  SeedLabel->setText(QString("Seed: %1").arg(plate_.Seed()));
  MouseLabel->setText(plate_.ForceSign < 0 ? "Maus: Anziehen" : "Maus: Abstoßen");
  if (shown_ == samples_.size() && shown_ > 0) return;
  QList<QPointF> red, blue, yellow, attached, largest, bonds;
  int most = 10;
  std::int64_t mostBonds = 10;
  for (const Point& p : samples_) {
    const auto x = static_cast<qreal>(p.step);
    red << QPointF(x, p.red);
    blue << QPointF(x, p.blue);
    yellow << QPointF(x, p.yellow);
    attached << QPointF(x, p.attached);
    largest << QPointF(x, p.largest);
    bonds << QPointF(x, static_cast<qreal>(p.bonds));
    most = std::max({most, p.red, p.blue, p.yellow, p.attached, p.largest});
    mostBonds = std::max(mostBonds, p.bonds);
  }
  Red->replace(red);
  Blue->replace(blue);
  Yellow->replace(yellow);
  Attached->replace(attached);
  Largest->replace(largest);
  Bonds->replace(bonds);
  steps_->setRange(samples_.empty() ? 0 : static_cast<qreal>(samples_.front().step),
                   samples_.empty() ? 10 : std::max<qreal>(10, static_cast<qreal>(samples_.back().step)));
  counts_->setRange(0, most * 1.1);
  bondsAxis_->setRange(0, static_cast<qreal>(mostBonds) * 1.1);
  shown_ = samples_.size();
}

std::string PlotPanel::Csv() const {
  std::string csv = mp::SeriesHeader();
  for (const Point& p : samples_) csv += p.row;
  return csv;
}
