/*
 * Collects the plate's figures step by step, draws them as lines over the steps, and shows the
 * seed, the mouse force and one chosen agent below. Sample stores figures and leaves the drawing
 * to Redraw, so steps and repaints can run at different rates. The two meet in shown_, the number
 * of samples the lines were last built from; code that thins or empties samples_ sets it to zero
 * to force a rebuild. The plot and the kept series decide separately which steps they take, but
 * share one cluster reading per step. Clear must run between two runs, because first_ and
 * interval_ describe the current one.
 */
#include "plot_panel.h"

#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLegend>
#include <QLineSeries>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "model/clusters.h"
#include "window_profile.h"
#include "plate/series.h"
#include "plot_ticks.h"
#include "language.h"
#include "widgets.h"

namespace {

constexpr char kGerman[] = "germanName";  // the source of a name that follows the language

// The German text is stored beside the translated name, so a later language change translates from
// the source and not from an earlier translation. The series joins the chart here because
// attachAxis in CreateChart needs it to be there already.
QLineSeries* NewSeries(QChart* chart, const char* name, QColor colour) {
  auto* s = new QLineSeries(chart);
  s->setProperty(kGerman, QByteArray(name));
  s->setName(Tr(name));
  s->setPen(QPen(colour, 1.5));
  chart->addSeries(s);
  return s;
}

// An axis in the plate's colours, with round ticks from zero.
QValueAxis* NewAxis(QChart* chart, const char* title, Qt::Alignment where) {
  auto* axis = new QValueAxis(chart);
  axis->setProperty(kGerman, QByteArray(title));
  axis->setTitleText(Tr(title));
  axis->setLabelFormat("%.0f");
  // Dynamic ticks sit at the anchor plus multiples of the interval, so a range from 37 to 87 with
  // an interval of 10 is marked at 40, 50 and so on, not at its ends. The interval itself comes
  // from SetRoundRange.
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setLabelsBrush(Qt::white);
  axis->setTitleBrush(Qt::white);
  axis->setLabelsFont(Tahoma(11));
  axis->setTitleFont(Tahoma(11));
  axis->setGridLineColor(QColor(60, 60, 60));
  axis->setLinePenColor(QColor(140, 140, 140));
  chart->addAxis(axis, where);
  return axis;
}

// Only the tick interval is rounded; low and high are used as given, so a caller that wants a
// round upper end must round it first. Setting the interval before the range keeps a growing range
// from meeting the old, finer interval.
void SetRoundRange(QValueAxis* axis, double low, double high) {
  const double interval = RoundTickInterval(high - low);
  axis->setTickInterval(interval);
  axis->setRange(low, high);
}

constexpr const char* kInspectTip = "Rechtsklick auf einen Punkt zeigt ihn hier; Rechtsklick daneben hebt die Auswahl auf";

}  // namespace

// The order matters: LayOut places the chart and fields and builds the legend from the series, so
// both Create methods come first. Refresh comes last because it writes to the labels, series and
// axes made before it.
PlotPanel::PlotPanel(QWidget* parent, const mp::Plate& plate, mp::ClusterReading& clusters)
    : QWidget(parent), plate_(plate), clusters_(clusters) {
  setObjectName("PlotPanel");
  TakePlateLook(this);
  CreateChart();
  CreateFields();
  LayOut();
  WatchFocus(this);
  Refresh();
}

// The series over the steps, their axes, and the titles that follow the language.
void PlotPanel::CreateChart() {
  auto* plot = new QChart;
  plot->setTitle(Tr("Verlauf"));
  // The spin boxes used here are created later, in CreateFields, so the language must not change
  // before the constructor is done. Redraw renews the label texts put together from live values,
  // such as the mouse force and the inspected agent.
  connect(&LanguageNotice::Instance(), &LanguageNotice::Changed, this, [this, plot] {
    plot->setTitle(Tr("Verlauf"));
    for (QAbstractSeries* s : plot->series()) s->setName(Tr(s->property(kGerman).toByteArray().constData()));
    for (QAbstractAxis* a : plot->axes()) a->setTitleText(Tr(a->property(kGerman).toByteArray().constData()));
    keptEvery->setPrefix(Tr("Daten: jeder "));
    keptEvery->setSuffix(Tr(". Schritt"));
    stepsPerFrame->setPrefix(Tr("Schritte je Aufnahmebild: "));
    Redraw();
  });
  plot->setTitleBrush(Qt::white);
  plot->setTitleFont(Tahoma(11));
  plot->setBackgroundBrush(Qt::black);
  plot->setBackgroundRoundness(0);
  plot->setMargins(QMargins(0, 0, 0, 0));
  plot->legend()->hide();  // the entries below show every name in full
  red = NewSeries(plot, "Rot", QColor(230, 40, 40));
  blue = NewSeries(plot, "Blau", QColor(70, 110, 255));
  yellow = NewSeries(plot, "Gelb", QColor(230, 200, 0));
  attached = NewSeries(plot, "Angelagert", QColor(0, 190, 0));
  largest = NewSeries(plot, "Größter Cluster", QColor(210, 80, 210));
  bonds = NewSeries(plot, "Bindungen", QColor(180, 180, 180));
  steps_ = NewAxis(plot, "Schritt", Qt::AlignBottom);
  counts_ = NewAxis(plot, "Anzahl", Qt::AlignLeft);
  bondsAxis_ = NewAxis(plot, "Bindungen", Qt::AlignRight);
  // Bonds get the right-hand axis so that their number does not set the scale of the agent counts.
  // A new series has to be added to this list and to the one in LegendRow, and filled in Redraw.
  for (QLineSeries* s : {red, blue, yellow, attached, largest, bonds}) {
    s->attachAxis(steps_);
    s->attachAxis(s == bonds ? bondsAxis_ : counts_);
  }
  chart = new QChartView(plot, this);
  chart->setObjectName("Chart");
  chart->setRenderHint(QPainter::Antialiasing, false);
  chart->setMinimumSize(380, 250);
  chart->setBackgroundBrush(Qt::black);
  chart->setFrameShape(QFrame::NoFrame);
  SetTip(chart, "Anzahl der Punkte je Farbe, angelagerte Anlagerer, der größte Cluster und Bindungen über die Schritte");
}

// The seed, the mouse's force, what is kept for the export, the recording and the inspected agent.
void PlotPanel::CreateFields() {
  const auto label = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    return l;
  };
  seedLabel = label("LabelSeed");
  seedField = new QLineEdit(this);
  seedField->setMaximumWidth(220);  // a seed has ten digits at most, however wide the panel
  seedField->setObjectName("SeedField");
  // Digits only; whether they fit 32 bits is checked when the field is left.
  seedField->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,20}"), seedField));
  seedField->setPlaceholderText("0 … 4294967295");
  SetTip(seedField, "Startwert des Zufallsgenerators; gilt sofort und bei \"Neu\". 0 ist der voreingestellte Startwert.");
  seedMessage = label("LabelSeedMeldung");
  seedMessage->setWordWrap(true);
  // Refused input leaves the field's text as it was, so only the message tells the user why
  // nothing happened. It stays until TakeSeed clears or replaces it.
  connect(seedField, &QLineEdit::inputRejected, this,
          [this] { seedMessage->setText(Tr("Nur Ziffern: der Seed ist eine Zahl von 0 bis 4294967295.")); });
  mouseLabel = label("LabelMaus");
  keptEvery = new QSpinBox(this);
  keptEvery->setMaximumWidth(320);  // a field no wider than its text needs, however wide the panel
  keptEvery->setObjectName("KeptEvery");
  keptEvery->setRange(1, 1000000);
  keptEvery->setPrefix(Tr("Daten: jeder "));
  keptEvery->setSuffix(Tr(". Schritt"));
  SetTip(keptEvery, "Welche Schritte \"Daten exportieren…\" schreibt: jeder, jeder zweite, …");
  // Connected after setRange on purpose: raising the minimum to 1 moves the box from its initial 0
  // and emits valueChanged, which would reach ShowKept before keptLabel exists.
  connect(keptEvery, &QSpinBox::valueChanged, this, &PlotPanel::KeptEveryChanged);
  keptLabel = label("LabelDaten");
  keptLabel->setWordWrap(true);
  exportButton = Worded(new QPushButton(this), "Daten exportieren…");
  exportButton->setObjectName("ButtonExport");
  SetTip(exportButton, "Schreibt jeden behaltenen Schritt seit \"Neu\" oder dem Laden als CSV-Datei");
  stepsPerFrame = new QSpinBox(this);
  stepsPerFrame->setMaximumWidth(320);
  stepsPerFrame->setObjectName("StepsPerFrame");
  stepsPerFrame->setRange(1, 1000);
  stepsPerFrame->setPrefix(Tr("Schritte je Aufnahmebild: "));
  SetTip(stepsPerFrame, "Wie viele Schritte zwischen zwei Bildern einer Aufnahme liegen");
  recordingLabel = label("LabelAufnahme");
  inspectLabel = label("LabelPunkt");
  inspectLabel->setToolTip(Tr(kInspectTip));
  inspectLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  inspectLabel->setMinimumHeight(7 * inspectLabel->fontMetrics().lineSpacing() + 4);
  for (QWidget* w : std::initializer_list<QWidget*>{seedField, keptEvery, stepsPerFrame}) w->setFont(Tahoma(11));
  // The spin boxes' arrows, dark on dark like their fields.
  for (QSpinBox* spin : {keptEvery, stepsPerFrame}) {
    QPalette p = spin->palette();
    p.setColor(QPalette::Button, QColor(70, 70, 70));
    p.setColor(QPalette::ButtonText, Qt::white);
    spin->setPalette(p);
  }
}

void PlotPanel::LayOut() {
  auto* seedRow = new QHBoxLayout;
  seedRow->addWidget(seedLabel);
  seedRow->addWidget(seedField, 1);
  seedRow->addWidget(mouseLabel);
  auto* keptRow = new QHBoxLayout;
  keptRow->addWidget(keptEvery, 1);
  keptRow->addWidget(exportButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  // The chart alone has a stretch factor, so extra height goes to it first and the rows below keep
  // to what they need.
  layout->addWidget(chart, 1);
  layout->addWidget(LegendRow());
  layout->addLayout(seedRow);
  layout->addWidget(seedMessage);
  layout->addLayout(keptRow);
  layout->addWidget(keptLabel);
  layout->addWidget(stepsPerFrame);
  layout->addWidget(recordingLabel);
  layout->addWidget(inspectLabel);
}

QWidget* PlotPanel::LegendRow() {
  auto* row = new QWidget(this);
  row->setObjectName("Legende");
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(0);
  int n = 0;
  // Three entries to a row: the fifth, with n = 4, lands in row 1, column 1. Name and colour are
  // read from the series, so a line and its entry cannot differ at creation.
  for (QLineSeries* line : {red, blue, yellow, attached, largest, bonds}) {
    auto* entry = new QCheckBox(line->name(), row);
    // Named after the German source, so the object name is the same in every language.
    entry->setObjectName("Legende" + line->property(kGerman).toString());
    SetWords(entry, line->property(kGerman).toByteArray().constData());
    entry->setChecked(true);
    entry->setFont(Tahoma(11));
    QPalette p = entry->palette();
    p.setColor(QPalette::WindowText, line->pen().color());
    entry->setPalette(p);
    SetTip(entry, "Linie zeigen oder verbergen");
    // Hiding leaves the data alone: Redraw goes on filling a hidden line, which is complete when
    // it returns, and its values still count towards the axis range.
    connect(entry, &QCheckBox::toggled, line, &QLineSeries::setVisible);
    legend << entry;
    grid->addWidget(entry, n / 3, n % 3);
    ++n;
  }
  return row;
}

void PlotPanel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  PaintFocusMark(this, painter, chart);
}

// Expects a call after each step, since a due step that is missed is not made up later. The
// clusters are read only once the plot or the kept series is known to want this step.
void PlotPanel::Sample() {
  const mp::PlateStats& s = plate_.Stats();
  // The plot begins with the first step that has agents; the kept series with every step.
  if (first_ < 0 && plate_.Agents().Count() > 0) first_ = s.steps;
  // Counted from first_, not from zero: with first_ = 12 and interval_ = 4 the steps 12, 16 and 20
  // are plotted.
  const bool plotDue = first_ >= 0 && (s.steps - first_) % interval_ == 0;
  const bool keptDue = kept_.Due(s.steps);
  if (!plotDue && !keptDue) return;
  WindowProfile& profile = TheWindowProfile();
  mp::ClusterSummary clusters;
  profile.Time(WindowProfile::Clusters, [&] { clusters = clusters_.Of(plate_); });
  mp::SeriesValues v;
  profile.Time(WindowProfile::SeriesRow, [&] {
    v = mp::SeriesValuesOf(plate_, clusters);
    if (keptDue) {
      kept_.Add(v);
      if (kept_.Full()) ShowKept();
    }
  });
  if (!plotDue) return;
  samples_.push_back({s.steps, s.red, s.blue, s.yellow, v.bondedBlue + v.bondedYellow, clusters.largest, s.bonds});
  // With first_ = 1 and an interval of 1, the sample of step 1000 fills the vector; steps 1, 3, …
  // 999 stay, 500 in all, and step 1001 is the next one due.
  if (samples_.size() >= kMostSamples) {
    // Every other sample goes and the interval doubles: a long run keeps
    // its whole course at half the detail.
    std::vector<Point> kept;
    kept.reserve(kMostSamples);
    interval_ *= 2;
    // The same test as for plotDue, with the doubled interval, so the samples that stay and those
    // still to come are evenly spaced.
    for (Point& p : samples_)
      if ((p.step - first_) % interval_ == 0) kept.push_back(p);
    samples_ = std::move(kept);
    // The count alone could mislead Redraw: after thinning, samples_ may grow back to the number
    // last shown while holding other points.
    shown_ = 0;
  }
}

// With first_ at -1 the plot waits again for a step with agents. The zero in shown_ makes the
// closing Refresh empty the lines instead of leaving the old run on screen.
void PlotPanel::Clear() {
  samples_.clear();
  interval_ = 1;
  first_ = -1;
  shown_ = 0;
  kept_.Clear();
  ShowKept();
  Refresh();
}

void PlotPanel::LimitKept(std::size_t rows) {
  kept_.SetLimit(rows);
  ShowKept();
}

void PlotPanel::KeptEveryChanged(int every) {
  kept_.SetEvery(every);
  ShowKept();
}

// Both sets and removes the warning, so it has to run after a change of limit or interval and
// after clearing, not only when the store fills up.
void PlotPanel::ShowKept() {
  if (!kept_.Full()) {
    keptLabel->clear();
    return;
  }
  keptLabel->setText(Tr("Die Daten sind voll (%1 Zeilen): bitte ein größeres Intervall wählen, "
                        "sonst kommen keine weiteren Schritte hinzu.")
                         .arg(QLocale().toString(static_cast<qulonglong>(kept_.Limit()))));
}

void PlotPanel::ShowAgent(int index) {
  agent_ = index;
  DescribeAgent();
}

// Runs on every Redraw and looks the agent up by index each time, so no pointer to an agent is
// kept between steps. An index the plate no longer reaches shows the hint, but agent_ keeps its
// value.
void PlotPanel::DescribeAgent() {
  if (agent_ < 0 || agent_ >= plate_.Agents().Count()) {
    inspectLabel->setText(Tr("Punkt: Rechtsklick auf einen Punkt der Platte"));
    inspectLabel->setToolTip(Tr(kInspectTip));
    return;
  }
  const mp::Agent& a = *plate_.Agents().Get(agent_);
  static const char* const kinds[] = {"Rot", "Blau", "Gelb"};
  // Kept as a number so that it can be checked before it indexes kinds; a value outside 0 to 2 is
  // shown as "?".
  const int kind = static_cast<int>(a.kind);
  const int width = inspectLabel->contentsRect().width();
  // Long lists are cut to the panel's width.
  const auto list = [&](const QString& caption, const auto& entries, std::size_t from) {
    // The number in brackets is taken before the text is cut, so it gives the full length even
    // when the list ends in an ellipsis.
    QStringList items;
    for (std::size_t k = from; k < entries.size(); ++k) items << QString::number(entries[k]);
    return inspectLabel->fontMetrics().elidedText(QString("%1 (%2): %3").arg(caption).arg(items.size()).arg(items.join(", ")),
                                                  Qt::ElideRight, width);
  };
  const QLocale local;
  // The neighbour list keeps the nearest in front, the agents within the
  // attach distance behind it (the nearest among them again when it is that near).
  const QString nearest = a.neighbours.size() > 0 && a.nearestDistance < 1000
                              ? Tr("Nächster Nachbar: %1, Abstand %2\n")
                                    .arg(a.neighbours[0])
                                    .arg(local.toString(a.nearestDistance, 'g', 6))
                              : Tr("Nächster Nachbar: keiner\n");
  // The neighbour list starts at entry 1 because entry 0 has the line above: neighbours 7, 3, 9
  // give 7 as the nearest and "(2): 3, 9" below. Links start at 0. An empty list shows a count of
  // 0.
  inspectLabel->setText(Tr("Punkt %1: %2\nOrt: %3, %4\nGeschwindigkeit: %5, %6\n%7, %8\nAnlagerdistanz: %9\n")
                            .arg(agent_)
                            .arg(kind >= 0 && kind <= 2 ? Tr(kinds[kind]) : QString("?"))
                            .arg(a.x)
                            .arg(a.y)
                            .arg(local.toString(a.vx, 'g', 6), local.toString(a.vy, 'g', 6))
                            .arg(BondsInWords(a), StateInWords(a))
                            .arg(a.attachDistance) +
                        nearest + list(Tr("In Anlagerdistanz"), a.neighbours, 1) + "\n" +
                        list(Tr("Verbindungen"), a.links, 0));
  // The raw fields for whoever reads the rule.
  inspectLabel->setToolTip(Tr(kInspectTip) + QString("\nBondsLeft = %1, BondState = %2").arg(a.bondsLeft).arg(a.bondState));
}

// Zero and negative counts both read as no free bond; exactly one has its own text for the
// singular.
QString PlotPanel::BondsInWords(const mp::Agent& a) {
  if (a.bondsLeft <= 0) return Tr("keine Bindung frei");
  return a.bondsLeft == 1 ? Tr("1 Bindung frei") : Tr("%1 Bindungen frei").arg(a.bondsLeft);
}

QString PlotPanel::StateInWords(const mp::Agent& a) {
  // The first link names whom the agent holds on to.
  const bool linked = !a.links.empty() && a.links[0] >= 0 && a.links[0] < plate_.Agents().Count();
  // Without a usable first link, states 1 and 2 are still named, only without a partner. An
  // unknown state shows its number.
  switch (a.bondState) {
    case 0: return Tr("frei");
    case 1: return linked ? Tr("angelagert an Punkt %1").arg(a.links[0]) : Tr("angelagert");
    case 2: return linked ? Tr("gebunden an Punkt %1").arg(a.links[0]) : Tr("gebunden");
    default: return Tr("Zustand %1").arg(a.bondState);
  }
}

// Writes seed only when it returns true, so the caller's value survives a refusal. An empty field
// also returns false, but clears the message, as nothing was entered that could be wrong.
bool PlotPanel::TakeSeed(std::uint32_t& seed) {
  const QString text = seedField->text();
  bool ok = false;
  // The field admits 20 digits, which can exceed even 64 bits; ok is then false. It is false for
  // empty text too, which is why that case is handled before ok is tested. 4294967295 passes,
  // 4294967296 is refused.
  const qulonglong value = text.toULongLong(&ok);
  if (text.isEmpty()) {
    seedMessage->clear();
    return false;
  }
  if (!ok || value > 4294967295ULL) {
    seedMessage->setText(Tr("%1 ist zu groß: der Seed ist eine Zahl von 0 bis 4294967295.").arg(text));
    return false;
  }
  seedMessage->clear();
  seed = static_cast<std::uint32_t>(value);
  return true;
}

void PlotPanel::Refresh() {
  TheWindowProfile().Time(WindowProfile::Plot, [this] { Redraw(); });
}

// The labels come before the early return because seed, force and agent can change without a new
// sample.
void PlotPanel::Redraw() {
  seedLabel->setText(QString("Seed: %1").arg(plate_.Seed()));
  mouseLabel->setText(plate_.ForceSign() < 0 ? Tr("Maus: Anziehen") : Tr("Maus: Abstoßen"));
  DescribeAgent();
  // An empty plot never counts as up to date, so the first call and the one after Clear still set
  // the axes and empty the lines.
  if (shown_ == samples_.size() && shown_ > 0) return;
  QList<QPointF> redPoints, bluePoints, yellowPoints, attachedPoints, largestPoints, bondsPoints;
  // The floor of 10 keeps the axis from collapsing while counts are zero or tiny.
  int most = 10;
  std::int64_t mostBonds = 10;
  for (const Point& p : samples_) {
    const auto x = static_cast<qreal>(p.step);
    redPoints << QPointF(x, p.red);
    bluePoints << QPointF(x, p.blue);
    yellowPoints << QPointF(x, p.yellow);
    attachedPoints << QPointF(x, p.attached);
    largestPoints << QPointF(x, p.largest);
    bondsPoints << QPointF(x, static_cast<qreal>(p.bonds));
    most = std::max({most, p.red, p.blue, p.yellow, p.attached, p.largest});
    mostBonds = std::max(mostBonds, p.bonds);
  }
  // Each line is swapped in one call, so the chart is told once per line and not once per point.
  // Thinning in Sample bounds the length of these lists.
  red->replace(redPoints);
  blue->replace(bluePoints);
  yellow->replace(yellowPoints);
  attached->replace(attachedPoints);
  largest->replace(largestPoints);
  bonds->replace(bondsPoints);
  const double from = samples_.empty() ? 0 : static_cast<double>(samples_.front().step);
  // At least ten steps wide, so a single sample at step 40 gives an axis from 40 to 50 and not an
  // empty span.
  const double to = samples_.empty() ? 10 : std::max(from + 10, static_cast<double>(samples_.back().step));
  SetRoundRange(steps_, from, to);
  // Five percent of headroom keeps the highest line off the upper edge: a maximum of 200 asks for
  // 210 before rounding up. SetRoundRange then picks the tick interval anew from the rounded
  // range.
  const double countsTick = RoundTickInterval(most * 1.05);
  SetRoundRange(counts_, 0, RoundUp(most * 1.05, countsTick));
  const double bondsTick = RoundTickInterval(static_cast<double>(mostBonds) * 1.05);
  SetRoundRange(bondsAxis_, 0, RoundUp(static_cast<double>(mostBonds) * 1.05, bondsTick));
  shown_ = samples_.size();
}
