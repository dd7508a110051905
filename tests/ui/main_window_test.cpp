// The main window: menu, plot panel, saving and loading, pictures, videos,
// the mouse circle and labels that fit, on the offscreen platform.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "force_button.h"
#include "main_window.h"
#include "monitor_panel.h"
#include "plate_image.h"
#include "plate_window.h"
#include "plot_panel.h"
#include "model/clusters.h"
#include "plate/series.h"
#include "plate/state_file.h"

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MainWindow> w;
  QTemporaryDir dir;
  mp::Plate& plate() { return w->Plate->Plate(); }
  QString File(const QString& name) { return dir.filePath(name); }
  // The menu's dialogs answer with this file.
  void Answer(const QString& path) {
    w->AskForFile = [path](const QString&, const QString&, bool) { return path; };
  }
  void PausedWith(int creates) {
    QTest::mouseClick(w->Plate->ButtonPause, Qt::LeftButton);
    for (int i = 0; i < creates; ++i) QTest::mouseClick(w->Plate->Button_Create, Qt::LeftButton);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) QTest::mouseClick(w->Plate->ButtonStep, Qt::LeftButton);
  }

 private slots:
  void init() {
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  void cleanup() { w.reset(); }

  // The original controls keep their places relative to the plate.
  void menuLeavesTheOriginalLayoutAlone() {
    PlateWindow original(nullptr, false);
    for (QWidget* c : original.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      auto* mine = w->Plate->findChild<QWidget*>(c->objectName(), Qt::FindDirectChildrenOnly);
      QVERIFY2(mine, qPrintable(c->objectName()));
      QCOMPARE(mine->geometry(), c->geometry());
    }
    QVERIFY(w->menuBar()->geometry().bottom() < w->Plate->mapTo(w.get(), QPoint(0, 0)).y());
    const QList<QKeySequence> keys = {w->ActionNew->shortcut(),   w->ActionLoad->shortcut(),
                                      w->ActionSave->shortcut(),  w->ActionImage->shortcut(),
                                      w->ActionRecord->shortcut(), w->ActionGuide->shortcut()};
    QCOMPARE(keys, (QList<QKeySequence>{QKeySequence("Ctrl+N"), QKeySequence("Ctrl+O"), QKeySequence("Ctrl+S"),
                                        QKeySequence("Ctrl+E"), QKeySequence("Ctrl+R"), QKeySequence("F1")}));
    for (QWidget* c : w->findChildren<QWidget*>())
      QVERIFY2(w->rect().contains(QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size())) || !c->isVisible() ||
                   c->window() != w.get(),
               qPrintable(c->objectName()));
  }

  // Every original label and the check box show their whole caption.
  void captionsFitTheirBoxes() {
    const QList<QWidget*> boxes = {w->Plate->Label1, w->Plate->Label3, w->Plate->Label4, w->Plate->Label5,
                                   w->Plate->Label6, w->Plate->CheckB_Zellen};
    for (QWidget* box : boxes) {
      const QString text = box->property("text").toString();
      const auto* check = qobject_cast<QCheckBox*>(box);
      const int needed = check ? check->sizeHint().width() : box->fontMetrics().horizontalAdvance(text);
      QVERIFY2(needed <= box->width(), qPrintable(text + QString(" needs %1 of %2").arg(needed).arg(box->width())));
    }
  }

  // The plot follows the counters, and the export is the runner's series.
  void plotFollowsTheCountersAndExports() {
    PausedWith(2);
    Steps(5);
    w->Panel->Refresh();
    const auto steps = static_cast<std::size_t>(plate().Stats().Steps);  // with those before the pause
    QCOMPARE(w->Panel->Samples(), steps);
    QCOMPARE(w->Panel->Red->count(), static_cast<int>(steps));
    QCOMPARE(w->Panel->Red->at(static_cast<int>(steps) - 1), QPointF(static_cast<qreal>(steps), 48));
    QCOMPARE(w->Panel->Bonds->at(static_cast<int>(steps) - 1).y(), static_cast<qreal>(plate().Stats().Bonds));
    const mp::ClusterSummary clusters = mp::SummariseClusters(plate().Agents);
    QCOMPARE(w->Panel->Largest->at(static_cast<int>(steps) - 1).y(), static_cast<qreal>(clusters.Largest));
    w->Plate->Monitors->Refresh();
    QCOMPARE(w->Plate->Monitors->ClustersCaption->text(), QString("Cluster:"));
    QCOMPARE(w->Plate->Monitors->Clusters->text(), QString::number(clusters.Count));
    QCOMPARE(w->Plate->Monitors->LargestCaption->text(), QString("Größter Cluster:"));
    QCOMPARE(w->Plate->Monitors->Largest->text(), QString::number(clusters.Largest));
    // Every line hides and comes back by a click on its legend entry, which stays.
    for (QLegendMarker* marker : w->Panel->Chart->chart()->legend()->markers()) {
      emit marker->clicked();
      QVERIFY(!marker->series()->isVisible());
      QVERIFY(marker->isVisible());
      emit marker->clicked();
      QVERIFY(marker->series()->isVisible());
    }
    QCOMPARE(w->Panel->Chart->chart()->legend()->markers(w->Panel->Largest).front()->label(), QString("Größter Cluster"));
    Answer(File("series.csv"));
    w->ActionExport->trigger();
    QFile csv(File("series.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    QCOMPARE(rows[0] + "\n", QByteArray::fromStdString(mp::SeriesHeader()));
    QCOMPARE(rows[static_cast<int>(steps)] + "\n", QByteArray::fromStdString(mp::SeriesRow(plate())));
    // "Neu" clears it, and the count shows "0000" again.
    w->ActionNew->trigger();
    QCOMPARE(w->Panel->Samples(), std::size_t{0});
    QCOMPARE(w->Plate->Label2->text(), QString("0000"));
  }

  // "Ansicht > Nur sichtbare Bilder zeichnen": the steps paint no picture,
  // the plot follows every step, and what the screen shows is the picture of
  // the last step, as a plate painting every step has it.
  void visibleOnlyPaintsWhatIsShown() {
    QVERIFY(!w->ActionVisibleOnly->isChecked() && plate().PaintEveryStep);
    w->ActionVisibleOnly->setChecked(true);
    QVERIFY(!plate().PaintEveryStep);
    PausedWith(3);
    const std::size_t before = w->Panel->Samples();
    Steps(4);
    QCOMPARE(w->Panel->Samples(), before + 4);
    QCOMPARE(plate().Profile().Lines, 0.0);  // the last step painted nothing
    const QImage shown = w->Plate->ImagePaint->grab().toImage();  // the repaint paints the picture
    const mp::Bitmap& image = plate().Image();
    int differ = 0;
    for (int y = 0; y < 450; ++y)
      for (int x = 0; x < 777; ++x) differ += (shown.pixel(x, y) & 0xFFFFFF) != (image.Bits()[y * 777 + x] & 0xFFFFFF);
    QCOMPARE(differ, 0);
    // The same plate, saved and loaded into one that paints every step, steps on alike.
    QVERIFY(w->SaveTo(File("visible.mpstate")));
    w->ActionVisibleOnly->setChecked(false);
    QVERIFY(plate().PaintEveryStep);
    Steps(1);
    mp::Plate every;
    every.Start();
    std::string why;
    QVERIFY(mp::LoadState(every, File("visible.mpstate").toStdString(), why));
    every.Step();
    QCOMPARE(plate().Stats().Steps, every.Stats().Steps);
    QVERIFY(std::equal(every.Image().Bits(), every.Image().Bits() + 777 * 450, plate().Image().Bits()));
  }

  // A long run keeps at most so many samples, evenly spaced.
  void samplesThinOutOnLongRuns() {
    PausedWith(0);
    for (int i = 0; i < 3000; ++i) {
      plate().Step();
      w->Panel->Sample();
    }
    QVERIFY(w->Panel->Samples() < PlotPanel::kMostSamples);
    QCOMPARE(w->Panel->Interval(), std::int64_t{4});
  }

  void seedFieldAndNew() {
    w->Panel->SeedField->setText("7");
    emit w->Panel->SeedField->editingFinished();
    QCOMPARE(plate().Seed(), std::uint32_t{7});
    w->Panel->Refresh();
    QCOMPARE(w->Panel->SeedLabel->text(), QString("Seed: 7"));
    QTest::mouseClick(w->Plate->Button_Create, Qt::LeftButton);
    const int firstX = plate().Agents.Get(0)->X;
    w->ActionNew->trigger();
    QTest::mouseClick(w->Plate->Button_Create, Qt::LeftButton);
    QCOMPARE(plate().Agents.Get(0)->X, firstX);  // the same start again
  }

  // Saved through the menu, loaded into a new window: the same plate, and it
  // goes on the same way.
  void saveAndLoadRoundTrip() {
    PausedWith(3);
    w->Plate->ScrollBar_MinDist->setValue(30);
    Steps(4);
    Answer(File("plate.mpstate"));
    w->ActionSave->trigger();
    Steps(3);
    const std::string expected = std::to_string(plate().Stats().Bonds) + " " + std::to_string(plate().Agents.Get(5)->X);
    MainWindow other;
    other.AskForFile = w->AskForFile;
    other.ActionLoad->trigger();
    QCOMPARE(other.Plate->ScrollBar_MinDist->value(), 30);
    QCOMPARE(other.Plate->Label_MinDist->text(), QString("30"));
    QVERIFY(other.Plate->Plate().Paused);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(other.Plate->ButtonStep, Qt::LeftButton);
    QCOMPARE(std::to_string(other.Plate->Plate().Stats().Bonds) + " " + std::to_string(other.Plate->Plate().Agents.Get(5)->X),
             expected);
    // A damaged file is refused with a message and changes nothing.
    QFile bad(File("bad.mpstate"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a state");
    bad.close();
    Answer(File("bad.mpstate"));
    QTimer::singleShot(50, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        QVERIFY(box->text().contains("not a MovePlate state file"));
        box->accept();
      }
    });
    const int agents = plate().Agents.Count();
    w->ActionLoad->trigger();
    QCOMPARE(plate().Agents.Count(), agents);
  }

  // The picture through the menu is the plate's image; the recording has a
  // frame a step and decodes to the plate's size.
  void pictureAndVideo() {
    PausedWith(1);
    Answer(File("plate.png"));
    w->ActionImage->trigger();
    QImage png(File("plate.png"));
    QCOMPARE(png.size(), QSize(777, 450));
    Answer(File("run.mp4"));
    w->ActionRecord->trigger();
    QCOMPARE(w->ActionRecord->text(), QString("Aufnahme stoppen"));
    Steps(12);
    QCOMPARE(w->Panel->RecordingLabel->text(), QString("Aufnahme: 12 Bilder"));
    w->ActionRecord->trigger();
    QCOMPARE(w->ActionRecord->text(), QString("Aufnahme starten"));
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height,nb_read_frames", "-of", "csv=p=0", File("run.mp4")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit)
      QSKIP("ffprobe is not installed");
    QCOMPARE(QString(probe.readAllStandardOutput()).trimmed(), QString("778,450,12"));
  }

  // The circle shows the force over the picture, never in it.
  void mouseCircleLeavesThePlateImageAlone() {
    PausedWith(1);
    w->Plate->ScrollBar1->setValue(60);
    const std::vector<std::uint32_t> before(plate().Image().Bits(), plate().Image().Bits() + 777 * 450);
    QTest::mouseMove(w->Plate->ImagePaint, QPoint(300, 200));
    QTRY_VERIFY(w->Plate->ImagePaint->PointerInside());
    const auto circleIn = [this](QColor colour) {
      const QImage shown = w->Plate->ImagePaint->grab().toImage();
      for (int y = 196; y <= 204; ++y)
        for (int x = 356; x <= 364; ++x)
          if (shown.pixelColor(x, y) == colour) return true;
      return false;
    };
    QVERIFY(circleIn(QColor(230, 0, 200)));  // repelling
    QVERIFY(std::equal(before.begin(), before.end(), plate().Image().Bits()));
    QTest::mouseClick(w->Plate->Button2, Qt::LeftButton);
    w->Panel->Refresh();
    QCOMPARE(w->Panel->MouseLabel->text(), QString("Maus: Anziehen"));
    QVERIFY(circleIn(QColor(0, 220, 220)));
  }

  // With MOVEPLATE_SCREENSHOT set, saves the running window there.
  void screenshot() {
    const QByteArray path = qgetenv("MOVEPLATE_SCREENSHOT");
    if (path.isEmpty()) QSKIP("MOVEPLATE_SCREENSHOT not set");
    for (int i = 0; i < 3; ++i) QTest::mouseClick(w->Plate->Button_Create, Qt::LeftButton);
    QTest::mouseClick(w->Plate->ButtonCreateB, Qt::LeftButton);
    w->Plate->ScrollBar1->setValue(50);
    QTest::mouseMove(w->Plate->ImagePaint, QPoint(400, 220));
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().Steps > 300, 60000);
    QTest::qWait(1000);
    w->Plate->Monitors->Refresh();
    w->Panel->Refresh();
    QVERIFY(w->grab().save(QString::fromLocal8Bit(path)));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
