// The main window: menu, plot panel, saving and loading, pictures, videos,
// the mouse circle and labels that fit, on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QValueAxis>
#include <cmath>
#include <QLineSeries>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QSignalSpy>
#include <algorithm>

#include "force_button.h"
#include "guide_text.h"
#include "main_window.h"
#include "main_window_fixture.h"
#include "monitor_panel.h"
#include "picture_thread.h"
#include "plate_image.h"
#include "plate_window.h"
#include "plot_panel.h"
#include "model/clusters.h"
#include "plate/series.h"
#include "plate/inspect.h"
#include "plate/picture_snapshot.h"
#include "model/thread_count.h"
#include "plate/state_file.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/script_input.h"
#include "script/trace_lines.h"
#include <sstream>

class MainWindowTest : public MainWindowFixture {
  Q_OBJECT

 private:
  void PausedWith(int creates) {
    QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
    for (int i = 0; i < creates; ++i) QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
  }
  // The text of the message box an action shows; the box is closed.
  static QString BoxTextDuring(const std::function<void()>& action) {
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text = box->text();
        box->accept();
      }
    });
    poll.start(20);
    action();
    return text;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) QTest::mouseClick(PlateOf(*w)->Controls().stepButton, Qt::LeftButton);
  }

 private slots:

  // The original controls keep their places relative to the plate.
  void menuLeavesTheOriginalLayoutAlone() {
    PlateWindow original(nullptr, false);
    for (QWidget* c : original.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      auto* mine = PlateOf(*w)->findChild<QWidget*>(c->objectName(), Qt::FindDirectChildrenOnly);
      QVERIFY2(mine, qPrintable(c->objectName()));
      QCOMPARE(mine->geometry(), c->geometry());
    }
    QVERIFY(w->menuBar()->geometry().bottom() < PlateOf(*w)->mapTo(w.get(), QPoint(0, 0)).y());
    const QList<QKeySequence> keys = {ActionOf(*w, "ActionNew")->shortcut(),   ActionOf(*w, "ActionLoad")->shortcut(),
                                      ActionOf(*w, "ActionSave")->shortcut(),  ActionOf(*w, "ActionImage")->shortcut(),
                                      ActionOf(*w, "ActionRecord")->shortcut(), ActionOf(*w, "ActionGuide")->shortcut()};
    QCOMPARE(keys, (QList<QKeySequence>{QKeySequence("Ctrl+N"), QKeySequence("Ctrl+O"), QKeySequence("Ctrl+S"),
                                        QKeySequence("Ctrl+E"), QKeySequence("Ctrl+R"), QKeySequence("F1")}));
    // Inside the window, but for what the panel's scroll area holds (it scrolls on a small screen).
    for (QWidget* c : w->findChildren<QWidget*>())
      QVERIFY2(w->rect().contains(QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size())) || !c->isVisible() ||
                   c->window() != w.get() || w->findChild<QScrollArea*>("PanelArea")->isAncestorOf(c),
               qPrintable(c->objectName()));
  }

  // Every original label and the check box show their whole caption.
  void captionsFitTheirBoxes() {
    const QList<QWidget*> boxes = {PlateOf(*w)->Controls().countCaption, PlateOf(*w)->Controls().Of(mp::SettingId::MouseRadius).caption, PlateOf(*w)->Controls().Of(mp::SettingId::YellowAttachDistance).caption, PlateOf(*w)->Controls().Of(mp::SettingId::MinDistance).caption,
                                   PlateOf(*w)->Controls().Of(mp::SettingId::BlueAttachDistance).caption, PlateOf(*w)->Controls().cellsBox};
    for (QWidget* box : boxes) {
      const QString text = box->property("text").toString();
      const auto* check = qobject_cast<QCheckBox*>(box);
      const int needed = check ? check->sizeHint().width() : box->fontMetrics().horizontalAdvance(text);
      QVERIFY2(needed <= box->width(), qPrintable(text + QString(" needs %1 of %2").arg(needed).arg(box->width())));
    }
  }

  // The plot follows the counters from the first step with agents, on round
  // ticks; the export is the runner's series of every step since "Neu".
  void plotFollowsTheCountersAndExports() {
    Steps(0);
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 3, 60000);  // steps with no agents count but are not plotted
    PausedWith(2);
    Steps(5);
    PanelOf(*w)->Refresh();
    const auto steps = static_cast<std::size_t>(plate().Stats().steps);
    QCOMPARE(PanelOf(*w)->Samples(), std::size_t{5});
    QCOMPARE(PanelOf(*w)->FirstPlotted(), static_cast<std::int64_t>(steps) - 4);
    QCOMPARE(PanelOf(*w)->red->at(4), QPointF(static_cast<qreal>(steps), 48));
    QCOMPARE(PanelOf(*w)->bonds->at(4).y(), static_cast<qreal>(plate().Stats().bonds));
    const mp::ClusterSummary clusters = mp::SummariseClusters(plate().Agents());
    QCOMPARE(PanelOf(*w)->largest->at(4).y(), static_cast<qreal>(clusters.largest));
    const auto axes = PanelOf(*w)->chart->chart()->axes();
    QCOMPARE(axes.size(), 3);
    for (QAbstractAxis* a : axes) {
      auto* axis = static_cast<QValueAxis*>(a);
      const double tick = axis->tickInterval(), power = std::pow(10.0, std::floor(std::log10(tick)));
      QVERIFY2(tick / power == 1 || tick / power == 2 || tick / power == 5, qPrintable(QString::number(tick)));
      QCOMPARE(axis->tickAnchor(), 0.0);
      QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
    }
    QCOMPARE(static_cast<QValueAxis*>(PanelOf(*w)->chart->chart()->axes(Qt::Horizontal).front())->min(),
             static_cast<double>(PanelOf(*w)->FirstPlotted()));
    PlateOf(*w)->Controls().monitors->Refresh();
    QCOMPARE(PlateOf(*w)->Controls().monitors->clustersCaption->text(), QString("Cluster:"));
    QCOMPARE(PlateOf(*w)->Controls().monitors->clusters->text(), QString::number(clusters.count));
    QCOMPARE(PlateOf(*w)->Controls().monitors->largestCaption->text(), QString("Größter Cluster:"));
    QCOMPARE(PlateOf(*w)->Controls().monitors->largest->text(), QString::number(clusters.largest));
    // Every line hides and comes back by a click on its legend entry, which stays.
    QCOMPARE(PanelOf(*w)->legend.size(), 6);
    for (QCheckBox* entry : PanelOf(*w)->legend) {
      QLineSeries* line = nullptr;
      for (QAbstractSeries* s : PanelOf(*w)->chart->chart()->series())
        if (s->name() == entry->text()) line = static_cast<QLineSeries*>(s);
      QVERIFY2(line, qPrintable(entry->text()));
      QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(4, entry->height() / 2));
      QVERIFY(!line->isVisible() && entry->isVisible());
      QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(4, entry->height() / 2));
      QVERIFY(line->isVisible());
    }
    // Every step is exported, also those before the first agents.
    Answer(File("series.csv"));
    ActionOf(*w, "ActionExport")->trigger();
    const QList<QByteArray> rows = ReadAll(File("series.csv")).split('\n');
    QCOMPARE(rows.size(), static_cast<int>(steps) + 2);
    QCOMPARE(rows[0] + "\n", QByteArray::fromStdString(mp::SeriesHeader()));
    QVERIFY(rows[1].startsWith("1,0,0,"));
    QCOMPARE(rows[static_cast<int>(steps)] + "\n", QByteArray::fromStdString(mp::SeriesRow(plate())));
    // A larger interval keeps its multiples; a full series says so and keeps no more.
    PanelOf(*w)->keptEvery->setValue(2);
    QCOMPARE(PanelOf(*w)->Kept().Rows(), steps / 2);
    PanelOf(*w)->LimitKept(steps / 2 + 1);
    Steps(4);
    QCOMPARE(PanelOf(*w)->Kept().Rows(), steps / 2 + 1);
    QVERIFY(PanelOf(*w)->keptLabel->text().contains("größeres Intervall"));
    // "Neu" clears it, and the count shows "0000" again.
    ActionOf(*w, "ActionNew")->trigger();
    QCOMPARE(PanelOf(*w)->Samples(), std::size_t{0});
    QCOMPARE(PanelOf(*w)->Kept().Rows(), std::size_t{0});
    QCOMPARE(PlateOf(*w)->Controls().count->text(), QString("0000"));
  }

  // "Ansicht > Nur sichtbare Bilder zeichnen": the steps paint no picture,
  // the plot follows every step, and what the screen shows is the picture of
  // the last step, as a plate painting every step has it.
  void visibleOnlyPaintsWhatIsShown() {
    QVERIFY(!ActionOf(*w, "ActionVisibleOnly")->isChecked() && plate().paintEveryStep);
    const PictureThread& pictures = PlateOf(*w)->Pictures();
    const auto paintedBefore = pictures.PicturesPainted();
    const double paintingBefore = pictures.PaintingSeconds();
    ActionOf(*w, "ActionVisibleOnly")->setChecked(true);
    QVERIFY(!plate().paintEveryStep);
    PausedWith(3);
    const std::size_t before = PanelOf(*w)->Samples();
    Steps(4);
    QCOMPARE(PanelOf(*w)->Samples(), before + 4);
    QCOMPARE(plate().Profile().lines, 0.0);  // the last step painted nothing
    // The picture thread paints it from a snapshot; the plate's own stays unpainted.
    QTRY_VERIFY(PlateOf(*w)->ShowsPaintedPicture());
    QCOMPARE(plate().Profile().lines, 0.0);
    // The thread counts what it painted, for the window's benchmark.
    QVERIFY(pictures.PicturesPainted() > paintedBefore);
    QVERIFY(pictures.PaintingSeconds() > paintingBefore);
    const QImage shown = PlateOf(*w)->Controls().image->grab().toImage();
    const mp::Bitmap& image = plate().Image();
    int differ = 0;
    for (int y = 0; y < 450; ++y)
      for (int x = 0; x < 777; ++x) differ += (shown.pixel(x, y) & 0xFFFFFF) != (image.Bits()[y * 777 + x] & 0xFFFFFF);
    QCOMPARE(differ, 0);
    // The same plate, saved and loaded into one that paints every step, steps on alike.
    QVERIFY(w->SaveTo(File("visible.mpstate")));
    ActionOf(*w, "ActionVisibleOnly")->setChecked(false);
    QVERIFY(plate().paintEveryStep);
    Steps(1);
    mp::Plate every;
    every.Start();
    mp::Reason why;
    QVERIFY(mp::LoadState(every, File("visible.mpstate").toStdString(), why));
    every.Step();
    QCOMPARE(plate().Stats().steps, every.Stats().steps);
    QVERIFY(std::equal(every.Image().Bits(), every.Image().Bits() + 777 * 450, plate().Image().Bits()));
  }

  // While it paints, the picture thread holds a core: passes on every
  // thread that would take all the cores take one fewer, and get it back
  // once the picture is painted (and when the thread goes with a snapshot
  // it never painted).
  void pictureThreadHoldsACoreWhilePainting() {
    mp::Reason lowered, why;
    const int all = std::max(4, mp::UsableCores());
    QVERIFY(mp::UseThreads(all, lowered, why));
    mp::Plate unpainted;  // a plate of its own: the window's thread paints nothing meanwhile
    unpainted.Start();
    unpainted.paintEveryStep = false;
    unpainted.CreatePoints();
    unpainted.Step();
    {
      PictureThread pictures;
      QSignalSpy painted(&pictures, &PictureThread::Painted);
      mp::TakePictureSnapshot(unpainted, pictures.NextWords());
      QVERIFY(!pictures.NextWords().empty());
      QVERIFY(pictures.Paint());
      QCOMPARE(mp::ThreadsInUse(), all - 1);
      QVERIFY(painted.wait(10000));
      QCOMPARE(painted.first().first().toBool(), true);
      QCOMPARE(mp::ThreadsInUse(), all);
      mp::TakePictureSnapshot(unpainted, pictures.NextWords());
      QVERIFY(pictures.Paint());
      QCOMPARE(mp::ThreadsInUse(), all - 1);
    }
    QCOMPARE(mp::ThreadsInUse(), all);
    mp::UseDefaultThreads();
  }

  // A long run keeps at most so many samples, evenly spaced.
  void samplesThinOutOnLongRuns() {
    PausedWith(1);
    for (int i = 0; i < 3000; ++i) {
      plate().Step();
      PanelOf(*w)->Sample();
    }
    QVERIFY(PanelOf(*w)->Samples() < PlotPanel::kMostSamples);
    QCOMPARE(PanelOf(*w)->Interval(), std::int64_t{4});
  }

  void seedFieldAndNew() {
    PanelOf(*w)->seedField->setText("7");
    emit PanelOf(*w)->seedField->editingFinished();
    QCOMPARE(plate().Seed(), std::uint32_t{7});
    PanelOf(*w)->Refresh();
    QCOMPARE(PanelOf(*w)->seedLabel->text(), QString("Seed: 7"));
    QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    const int firstX = plate().Agents().Get(0)->x;
    ActionOf(*w, "ActionNew")->trigger();
    QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    QCOMPARE(plate().Agents().Get(0)->x, firstX);  // the same start again
    // What the field cannot take is refused, with the reason beside it.
    for (const char* text : {"4294967296", "99999999999999999999"}) {
      PanelOf(*w)->seedField->setText(text);
      emit PanelOf(*w)->seedField->editingFinished();
      QCOMPARE(plate().Seed(), std::uint32_t{7});
      QVERIFY2(PanelOf(*w)->seedMessage->text().contains("zu groß"), text);
    }
    PanelOf(*w)->seedField->clear();
    QTest::keyClicks(PanelOf(*w)->seedField, "1x");
    QCOMPARE(PanelOf(*w)->seedField->text(), QString("1"));
    QVERIFY(PanelOf(*w)->seedMessage->text().startsWith("Nur Ziffern"));
    PanelOf(*w)->seedField->setText("4294967295");
    emit PanelOf(*w)->seedField->editingFinished();
    QCOMPARE(plate().Seed(), std::uint32_t{4294967295u});
    QVERIFY(PanelOf(*w)->seedMessage->text().isEmpty());
  }

  // The pointer over the plate (offscreen, QTest moves no pointer).
  void MoveTo(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, PlateOf(*w)->Controls().image->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(PlateOf(*w)->Controls().image, &move);
  }
  // A right click on an agent shows it in the panel and draws its
  // neighbours and links over the picture, never into it; the view follows
  // the agent as it moves, and a right click beside any agent lets it go.
  void rightClickInspectsAnAgent() {
    PausedWith(2);
    Steps(40);
    int chosen = -1;
    for (int i = 0; i < plate().Agents().Count() && chosen < 0; ++i)
      if (plate().Agents().Get(i)->links.size() > 0) chosen = i;
    QVERIFY(chosen >= 0);
    const mp::Agent& a = *plate().Agents().Get(chosen);
    QCOMPARE(mp::AgentNear(plate(), a.x + 2, a.y - 1, 8), chosen);
    QCOMPARE(mp::AgentNear(plate(), -100, -100, 8), -1);
    const std::vector<std::uint32_t> before(plate().Image().Bits(), plate().Image().Bits() + 777 * 450);
    QTest::mouseClick(PlateOf(*w)->Controls().image, Qt::RightButton, {}, QPoint(a.x, a.y));
    QCOMPARE(PlateOf(*w)->Inspected(), chosen);
    QCOMPARE(plate().Agents().Count(), 200);      // a right click adds no node
    const QString text = PanelOf(*w)->inspectLabel->text();
    QVERIFY2(text.startsWith(QString("Punkt %1: ").arg(chosen)), qPrintable(text));
    for (const char* part : {"Ort: ", "Geschwindigkeit: ", "Anlagerdistanz: ", "Nächster Nachbar: ", "In Anlagerdistanz (",
                             "Verbindungen ("})
      QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    // Bonds and state in words, the raw fields in the tooltip.
    const QString bonds = a.bondsLeft <= 0 ? QString("keine Bindung frei")
                          : a.bondsLeft == 1 ? QString("1 Bindung frei")
                                             : QString("%1 Bindungen frei").arg(a.bondsLeft);
    QVERIFY2(text.contains(bonds), qPrintable(text));
    if (a.bondState == 1 || a.bondState == 2)
      QVERIFY2(text.contains(QString("%1 an Punkt %2").arg(a.bondState == 1 ? "angelagert" : "gebunden").arg(a.links[0])),
               qPrintable(text));
    QVERIFY(PanelOf(*w)->inspectLabel->toolTip().contains(QString("BondState = %1").arg(a.bondState)));
    QVERIFY(text.contains(QString("Ort: %1, %2").arg(a.x).arg(a.y)));
    // The nearest apart; the list holds the agents within the attach distance only.
    QVERIFY(text.contains(QString("Nächster Nachbar: %1, ").arg(a.neighbours[0])));
    QVERIFY(text.contains(QString("In Anlagerdistanz (%1): ").arg(a.neighbours.size() - 1)));
    const PlateImage::Inspection& shown = PlateOf(*w)->Controls().image->Inspected();
    QCOMPARE(shown.at, std::optional<QPoint>(QPoint(a.x, a.y)));
    QCOMPARE(shown.links.size(), static_cast<int>(a.links.size()));
    QVERIFY(std::equal(before.begin(), before.end(), plate().Image().Bits()));
    const QImage screen = PlateOf(*w)->Controls().image->grab().toImage();
    QCOMPARE(screen.pixel(a.x + 7, a.y) & 0xFFFFFF, 0xFFFFFFu);  // the ring, on screen only
    // It follows the agent.
    PlateOf(*w)->Controls().Of(mp::SettingId::MouseRadius).bar->setValue(150);
    MoveTo(QPoint(a.x + 30, a.y));
    QTest::mouseClick(PlateOf(*w)->Controls().forceToggle, Qt::LeftButton);  // attract, to move it
    Steps(5);
    const mp::Agent& moved = *plate().Agents().Get(chosen);
    QCOMPARE(PlateOf(*w)->Controls().image->Inspected().at, std::optional<QPoint>(QPoint(moved.x, moved.y)));
    // Deleting it, or a right click on nothing, lets it go.
    QTest::mouseClick(PlateOf(*w)->Controls().image, Qt::RightButton, {}, QPoint(1, 1));
    if (PlateOf(*w)->Inspected() >= 0) QCOMPARE(mp::AgentNear(plate(), 1, 1, 8), PlateOf(*w)->Inspected());
    PlateOf(*w)->Inspect(199);
    QTest::mouseClick(PlateOf(*w)->Controls().deleteButton, Qt::LeftButton);
    QCOMPARE(PlateOf(*w)->Inspected(), -1);
    QVERIFY(!PlateOf(*w)->Controls().image->Inspected().at);
    QVERIFY(PanelOf(*w)->inspectLabel->text().startsWith("Punkt: Rechtsklick"));
  }

  // What the runner makes of a scenario file with `stats` appended.
  static std::string RunnerStats(const QString& path) {
    return MainWindowFixture::RunnerStats(ReadAll(path).toStdString(), path.toStdString());
  }
  static std::string EndLine(const QString& path) {
    const std::string text = ReadAll(path).toStdString();
    const std::size_t at = text.rfind("# ende: ");
    return at == std::string::npos ? std::string() : text.substr(at + 8);
  }

  // A session of every kind of command, with steps between them, replays in
  // the runner to the plate the window had; one started on a plate with a
  // history begins with a load of the state saved beside it.
  void sessionsReplayInTheRunner() {
    for (const bool fresh : {true, false}) {
      init();
      if (!fresh) {
        QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 20, 60000);
      }
      const QString path = File(fresh ? "fresh.mps" : "later.mps");
      QVERIFY(w->StartSession(path));
      QVERIFY(w->Recording());
      // A scenario does not play into a session.
      QVERIFY(BoxTextDuring([&] { QVERIFY(!w->PlayFile(path)); }).contains("aufgezeichnet"));
      const auto some = [&] {
        const std::int64_t at = plate().Stats().steps;
        QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > at + 3, 60000);
      };
      PanelOf(*w)->seedField->setText("12");
      emit PanelOf(*w)->seedField->editingFinished();
      QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
      some();
      MoveTo(QPoint(300, 200));
      PlateOf(*w)->Controls().Of(mp::SettingId::MouseRadius).bar->setValue(70);
      some();
      QTest::mouseClick(PlateOf(*w)->Controls().image, Qt::LeftButton, {}, QPoint(320, 210));
      QTest::mouseClick(PlateOf(*w)->Controls().forceToggle, Qt::LeftButton);
      QTest::mouseClick(PlateOf(*w)->Controls().createYellowsButton, Qt::LeftButton);
      some();
      PlateOf(*w)->Controls().Of(mp::SettingId::YellowAttachDistance).bar->setValue(55);
      PlateOf(*w)->Controls().Of(mp::SettingId::MinDistance).bar->setValue(4);
      QTest::mouseClick(PlateOf(*w)->Controls().cellsBox, Qt::LeftButton, {}, QPoint(5, 6));
      some();
      QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
      Steps(3);
      PlateOf(*w)->Controls().Of(mp::SettingId::BlueAttachDistance).bar->setValue(80);
      QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
      some();
      QVERIFY(w->SaveTo(File("mid.mpstate")));
      QTest::mouseClick(PlateOf(*w)->Controls().deleteButton, Qt::LeftButton);
      ActionOf(*w, "ActionNew")->trigger();
      QTest::mouseClick(PlateOf(*w)->Controls().createBluesButton, Qt::LeftButton);
      some();
      QVERIFY(w->LoadFrom(File("mid.mpstate")));
      some();
      QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
      const std::string expected = mp::StatsLine(plate());
      QVERIFY(w->StopSession());
      QCOMPARE(EndLine(path), expected);
      QCOMPARE(RunnerStats(path), expected);
      const QByteArray text = ReadAll(path);
      QVERIFY2(text.split('\n')[1].startsWith("load ") != fresh, text.constData());
      for (const char* command : {"seed 12", "create-pts", "mouse 300 200", "radius 70", "click", "attract-repel",
                                  "create-yellows", "dist-gelb 55", "min-dist 4", "cells off", "pause\nstep 1\npause",
                                  "dist-blau 80", "delete", "reset", "create-blues", "step "})
        QVERIFY2(text.contains(command), (command + QByteArray("\n") + text).constData());
      cleanup();
    }
  }

  // A scenario plays in the window to the plate the runner makes of it;
  // Pause holds it (the window goes red), Step then takes one step of it.
  void scenariosPlayInTheWindow() {
    const QString path = File("play.mps");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("seed 3\ncreate-pts\nmouse 200 150\nradius 40\nstep 30\nattract-repel\npause\nstep 5\npause\nstep 3000\npause\n");
    f.close();
    const std::string expected = RunnerStats(path);
    // 100 steps a second: the hold comes long before the 3,035 steps end,
    // however the machine stalls.
    PlateOf(*w)->Controls().tempoBar->setValue(40);
    QVERIFY(w->PlayFile(path));
    QVERIFY(PlateOf(*w)->Playing());
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps >= 3, 60000);
    QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
    QVERIFY(PlateOf(*w)->PlayHeld() && PlateOf(*w)->Controls().stepButton->isEnabled());
    const std::int64_t held = plate().Stats().steps;
    QTest::qWait(100);
    QCOMPARE(plate().Stats().steps, held);
    QTest::mouseClick(PlateOf(*w)->Controls().stepButton, Qt::LeftButton);
    QCOMPARE(plate().Stats().steps, held + 1);
    MoveTo(QPoint(600, 400));  // no input while it plays
    QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
    PlateOf(*w)->Controls().tempoBar->setValue(PlateWindow::kTempoMax);
    QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
    QCOMPARE(QString::fromStdString(mp::StatsLine(plate())), QString::fromStdString(expected));
  }

  // Qt's standard dialogs, the reasons of failed loads and saves, "Über" and
  // the guide speak German; the guide names every control, menu entry and
  // panel element.
  void germanThroughout() {
    QVERIFY(SwitchLanguage(Language::German));
    QFileDialog dialog(w.get());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList buttons;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) buttons << b->text();
    QVERIFY2(buttons.contains("Abbrechen"), qPrintable(buttons.join("|")));
    // Real failures of loads and saves, each shown in German only.
    QDir(dir.path()).mkdir("folder");
    QFile junk(File("junk.mpstate"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("MPSTATE but nothing more");
    junk.close();
    QVERIFY(w->SaveTo(File("good.mpstate")));
    QFile good(File("good.mpstate"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QFile bogus(File("bogus.mps"));
    QVERIFY(bogus.open(QIODevice::WriteOnly));
    bogus.write("create-pts\nfly away\n");
    bogus.close();
    QFile cut(File("cut.mpstate"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() - 10));
    cut.close();
    QByteArray flipped = bytes;
    flipped[flipped.size() - 20] = static_cast<char>(flipped[flipped.size() - 20] ^ 0x55);
    QFile sum(File("sum.mpstate"));
    QVERIFY(sum.open(QIODevice::WriteOnly));
    sum.write(flipped);
    sum.close();
    const struct {
      std::function<void()> action;
      const char* expected;
    } cases[] = {
        {[&] { w->LoadFrom(File("missing.mpstate")); }, "Datei oder Verzeichnis nicht gefunden"},
        {[&] { w->LoadFrom(File("folder")); }, "Ist ein Verzeichnis"},
        {[&] { w->LoadFrom(File("junk.mpstate")); }, "keine MovePlate-Zustandsdatei"},
        {[&] { w->LoadFrom(File("cut.mpstate")); }, "abgeschnitten ("},
        {[&] { w->LoadFrom(File("sum.mpstate")); }, "beschädigt ("},
        {[&] { w->SaveTo(File("nowhere/plate.mpstate")); }, "Datei oder Verzeichnis nicht gefunden"},
        {[&] { w->SaveTo(File("folder")); }, "Ist ein Verzeichnis"},
        {[&] { w->SaveImageTo(File("nowhere/plate.png")); }, "Datei oder Verzeichnis nicht gefunden"},
        {[&] { w->PlayFile(File("missing.mps")); }, "Datei oder Verzeichnis nicht gefunden"},
        {[&] { w->PlayFile(File("bogus.mps")); }, "Zeile 2: unbekannter Befehl 'fly'"},
    };
    const QRegularExpression english(R"(\b(the|is|not|no|such|file|directory|data|damaged|truncated|header|)"
                                     R"(checksum|match|describe|plate|agent|position|list|space|device|denied)\b)",
                                     QRegularExpression::CaseInsensitiveOption);
    for (const auto& c : cases) {
      const QString text = BoxTextDuring(c.action);
      const QString reason = text.section('\n', 1);
      QVERIFY2(reason.contains(QString::fromUtf8(c.expected)), qPrintable(text));
      QVERIFY2(!english.match(reason).hasMatch(), qPrintable(text));
    }
    using mp::Reason;
    using mp::ReasonCode;
    for (const Reason& why : {Reason(ReasonCode::AgentKind, {"3", "7"}).Within(ReasonCode::NotAPlateBecause).Within(ReasonCode::Damaged),
                              Reason(ReasonCode::ImpossibleSize, {"5368709120", "67000"}).Within(ReasonCode::Damaged),
                              Reason(ReasonCode::NewerFormat, {"9", "2"}),
                              Reason(ReasonCode::VideoNotInstalled, {"moveplate-video.so"}),
                              Reason(ReasonCode::MemoryRanOutIn, {"create-pts", "100"}).Within(ReasonCode::AtLine, {"4"})})
      QVERIFY2(!english.match(LocalReason(why)).hasMatch(), qPrintable(LocalReason(why)));
    const QString about = AboutText();
    QVERIFY(about.contains(MOVEPLATE_TEST_VERSION) && about.contains(qVersion()) && about.contains("Gebaut am 20"));
    // The guide names every caption a user sees.
    const QString guide = GuideText();
    QStringList names;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
      if (!b->text().isEmpty() && b->window() == w.get()) names << b->text();
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->text().contains(':') && l->window() == w.get()) names << l->text().section(':', 0, 0) + ":";
    for (QSpinBox* s : w->findChildren<QSpinBox*>()) names << s->prefix().trimmed();
    for (QAction* a : w->menuBar()->actions()) {
      names << a->text().remove('&');
      for (QAction* entry : a->menu()->actions())
        if (!entry->isSeparator()) names << entry->text().remove('&');
    }
    for (const QString& name : names) QVERIFY2(guide.contains(name), qPrintable(name));
  }

  // At the smallest size and on a large screen, every control lies inside
  // its parent and shows its whole text; the plate and the panel do not meet.
  void nothingIsCutOrOverlaps() {
    PausedWith(1);
    Steps(3);
    PanelOf(*w)->Refresh();
    // The smallest a user can make it: the set minimum, else the layouts'.
    const QSize smallest = w->minimumSize().isNull() ? w->minimumSizeHint() : w->minimumSize();
    // It fits a 1024 x 700 screen with a window manager's frame and title.
    QVERIFY2(smallest.width() <= 1024 - 16 && smallest.height() <= 700 - 50,
             qPrintable(QString("smallest %1x%2").arg(smallest.width()).arg(smallest.height())));
    for (const QSize size : {w->size(), smallest, QSize(1400, 900), QSize(1920, 1200)}) {
      w->resize(size);
      QTest::qWait(50);
      const QString at = QString(" at %1x%2").arg(w->width()).arg(w->height());
      const QRect plate(PlateOf(*w)->mapTo(w.get(), QPoint(0, 0)), PlateOf(*w)->size());
      const QRect panel(w->findChild<QScrollArea*>("PanelArea")->mapTo(w.get(), QPoint(0, 0)), w->findChild<QScrollArea*>("PanelArea")->size());
      QVERIFY2(!plate.intersects(panel) && w->rect().contains(plate) && w->rect().contains(panel), qPrintable(at));
      int checked = 0;
      for (QWidget* c : w->findChildren<QWidget*>()) {
        // The panel itself may reach beyond its scroll area's view; what it holds may not reach beyond it.
        if (!c->isVisibleTo(w.get()) || c->window() != w.get() || !c->parentWidget() || c == PanelOf(*w)) continue;
        const QString name = c->metaObject()->className() + QString(" ") + c->objectName() + at;
        QVERIFY2(c->parentWidget()->rect().contains(c->geometry()), qPrintable(name + " lies outside its parent"));
        QString text;
        int room = c->contentsRect().width();
        if (auto* l = qobject_cast<QLabel*>(c)) {
          text = l->text();
          if (l->wordWrap()) {
            const int needed = l->heightForWidth(l->contentsRect().width());
            QVERIFY2(needed <= l->height(), qPrintable(name + " is cut below"));
            continue;
          }
        } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
          QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(name + " " + box->text()));
          ++checked;
          continue;
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
          text = b->text();
          room -= 2;
        } else if (auto* spin = qobject_cast<QSpinBox*>(c)) {
          QVERIFY2(spin->minimumSizeHint().width() <= spin->width(), qPrintable(name));
          continue;
        } else {
          continue;
        }
        ++checked;
        for (const QString& line : text.split('\n'))
          QVERIFY2(c->fontMetrics().horizontalAdvance(line) <= room,
                   qPrintable(name + ": '" + line + QString("' needs %1 of %2").arg(c->fontMetrics().horizontalAdvance(line)).arg(room)));
        QVERIFY2(c->fontMetrics().lineSpacing() * static_cast<int>(text.count('\n') + 1) <= c->height() + 3,
                 qPrintable(name + " is cut below"));
      }
      QVERIFY(checked > 30);
    }
  }

  // Saved through the menu, loaded into a new window: the same plate, and it
  // goes on the same way.
  void saveAndLoadRoundTrip() {
    PausedWith(3);
    PlateOf(*w)->Controls().Of(mp::SettingId::MinDistance).bar->setValue(30);
    Steps(4);
    Answer(File("plate.mpstate"));
    ActionOf(*w, "ActionSave")->trigger();
    Steps(3);
    const std::string expected = std::to_string(plate().Stats().bonds) + " " + std::to_string(plate().Agents().Get(5)->x);
    AnsweredWindow other;
    other.answerFile = w->answerFile;
    ActionOf(other, "ActionLoad")->trigger();
    QCOMPARE(PlateOf(other)->Controls().Of(mp::SettingId::MinDistance).bar->value(), 30);
    QCOMPARE(PlateOf(other)->Controls().Of(mp::SettingId::MinDistance).value->text(), QString("30"));
    QVERIFY(PlateOf(other)->Plate().Paused());
    for (int i = 0; i < 3; ++i) QTest::mouseClick(PlateOf(other)->Controls().stepButton, Qt::LeftButton);
    QCOMPARE(std::to_string(PlateOf(other)->Plate().Stats().bonds) + " " + std::to_string(PlateOf(other)->Plate().Agents().Get(5)->x),
             expected);
    // A damaged file is refused with a message and changes nothing.
    QFile bad(File("bad.mpstate"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a state");
    bad.close();
    Answer(File("bad.mpstate"));
    const int agents = plate().Agents().Count();
    QVERIFY(BoxTextDuring([&] { ActionOf(*w, "ActionLoad")->trigger(); }).contains("keine MovePlate-Zustandsdatei"));
    QCOMPARE(plate().Agents().Count(), agents);
  }

  // The picture through the menu is the plate's image; the recording has a
  // frame a step and decodes to the plate's size.
  void pictureAndVideo() {
    PausedWith(1);
    Answer(File("plate.png"));
    ActionOf(*w, "ActionImage")->trigger();
    QImage png(File("plate.png"));
    QCOMPARE(png.size(), QSize(777, 450));
    Answer(File("run.mp4"));
    ActionOf(*w, "ActionRecord")->trigger();
    QCOMPARE(ActionOf(*w, "ActionRecord")->text(), QString("Videoaufnahme beenden"));
    Steps(12);
    QCOMPARE(PanelOf(*w)->recordingLabel->text(), QString("Video: 12 Bilder"));
    ActionOf(*w, "ActionRecord")->trigger();
    QCOMPARE(ActionOf(*w, "ActionRecord")->text(), QString("Video aufnehmen…"));
    QCOMPARE(w->statusBar()->currentMessage(), QString("Video gespeichert: run.mp4 (12 Bilder)"));
    QVERIFY(PanelOf(*w)->recordingLabel->text().isEmpty());
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height,nb_read_frames", "-of", "csv=p=0", File("run.mp4")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit)
      QFAIL("ffprobe did not run (Debian's ffmpeg; scripts/setup.sh installs it)");
    QCOMPARE(QString(probe.readAllStandardOutput()).trimmed(), QString("778,450,12"));
  }

  // The circle shows the force over the picture, never in it.
  void mouseCircleLeavesThePlateImageAlone() {
    PausedWith(1);
    PlateOf(*w)->Controls().Of(mp::SettingId::MouseRadius).bar->setValue(60);
    const std::vector<std::uint32_t> before(plate().Image().Bits(), plate().Image().Bits() + 777 * 450);
    QTest::mouseMove(PlateOf(*w)->Controls().image, QPoint(300, 200));
    QTRY_VERIFY(PlateOf(*w)->Controls().image->PointerInside());
    const auto circleIn = [this](QColor colour) {
      const QImage shown = PlateOf(*w)->Controls().image->grab().toImage();
      for (int y = 196; y <= 204; ++y)
        for (int x = 356; x <= 364; ++x)
          if (shown.pixelColor(x, y) == colour) return true;
      return false;
    };
    QVERIFY(circleIn(QColor(230, 0, 200)));  // repelling
    QVERIFY(std::equal(before.begin(), before.end(), plate().Image().Bits()));
    QTest::mouseClick(PlateOf(*w)->Controls().forceToggle, Qt::LeftButton);
    PanelOf(*w)->Refresh();
    QCOMPARE(PanelOf(*w)->mouseLabel->text(), QString("Maus: Anziehen"));
    QVERIFY(circleIn(QColor(0, 220, 220)));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
