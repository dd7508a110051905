// Experiments from the window: the dialog's runs give the runner's CSV, its
// plan file runs to the same CSV, fields refuse what does not hold, a cancel
// keeps whole runs, a failing run is named, the chart's means are the CSV's,
// and a replayed run ends on its last row.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <map>
#include <sstream>

#include "column_names.h"
#include "experiment_chart.h"
#include "experiment_dialog.h"
#include "experiment_fields.h"
#include "experiment_menu.h"
#include "experiment_window.h"
#include "main_window.h"
#include "main_window_fixture.h"
#include "plate/series.h"
#include "plate_window.h"

class ExperimentTest : public MainWindowFixture {
  Q_OBJECT

 private:
  static int Runner(const QStringList& args) {
    QProcess p;
    p.start(MOVEPLATE_SCRIPT, args);
    p.waitForFinished(600000);
    return p.exitCode();
  }
  // The dialog filled by fill, then its plan saved (when planPath is given) and started.
  ExperimentWindow* RunThroughDialog(const std::function<void(ExperimentDialog&)>& fill, const QString& planPath = {}) {
    if (!planPath.isEmpty()) Answer(planPath);
    w->findChild<ExperimentMenu*>()->runDialog = [&](ExperimentDialog& d) {
      fill(d);
      if (!planPath.isEmpty()) QTest::mouseClick(d.savePlanButton, Qt::LeftButton);
      return d.startButton->isEnabled();
    };
    w->findChild<ExperimentMenu*>()->actionNew->trigger();
    return w->findChild<ExperimentMenu*>()->Window();
  }
  static void TwoSettingsThreeSeeds(ExperimentDialog& d) {
    d.scenario->setPlainText("create-pts\ncreate-yellows\n");
    d.values[2]->setText("10, 60");  // Anlager Dist. Gelb
    d.values[4]->setText("an, aus");
    d.seeds->setText("3 bis 5");
    d.steps->setValue(100);
    d.every->setValue(10);
    d.jobs->setValue(2);
  }

 private slots:

  // Two settings x three seeds x 100 steps: the dialog's rows are the
  // runner's for the same options, its saved plan runs to them too, and the
  // exported CSV is that file.
  void dialogGivesTheRunnersCsv() {
    const QString plan = File("zwei.mpplan");
    ExperimentWindow* e = RunThroughDialog(TwoSettingsThreeSeeds, plan);
    QTRY_VERIFY_WITH_TIMEOUT(!e->Running(), 120000);
    QCOMPARE(e->Results().Runs(), 12u);
    QFile scenario(File("s.mps"));
    QVERIFY(scenario.open(QIODevice::WriteOnly));
    scenario.write("create-pts\ncreate-yellows\n");
    scenario.close();
    QCOMPARE(Runner({"sweep", "--vary", "dist-gelb=10,60", "--vary", "cells=on,off", "--seeds", "3..5", "--steps", "100",
                     "--every", "10", "--csv", File("options.csv"), File("s.mps")}),
             0);
    QCOMPARE(QByteArray::fromStdString(e->Results().Csv()), ReadAll(File("options.csv")));
    QCOMPARE(Runner({"sweep", "--plan", plan, "--csv", File("plan.csv")}), 0);
    QCOMPARE(ReadAll(File("plan.csv")), ReadAll(File("options.csv")));
    Answer(File("export"));
    e->askForSave = [this](const QString&, const QString&) { return File("export.csv"); };
    QTest::mouseClick(e->exportCsv, Qt::LeftButton);
    QCOMPARE(ReadAll(File("export.csv")), ReadAll(File("options.csv")));
    QCOMPARE(e->planPath, plan);
    QTest::mouseClick(e->copyCommand, Qt::LeftButton);
    QVERIFY(QApplication::clipboard()->text().startsWith("moveplate-script sweep --plan '" + plan + "' --csv '"));

    // The heat map's means and deviations are the CSV's: "largest" at the
    // last row of each run, over its three seeds.
    QVERIFY(e->chart->ShowsHeatMap());
    std::map<std::pair<int, int>, std::vector<double>> byValues;
    std::istringstream rows(ReadAll(File("options.csv")).toStdString());
    std::string line;
    std::getline(rows, line);
    std::map<int, std::vector<std::string>> lastRow;
    while (std::getline(rows, line)) {
      std::vector<std::string> cells;
      std::stringstream in(line);
      for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
      lastRow[std::stoi(cells[0])] = cells;
    }
    const int largest = e->Results().Column("largest");
    for (const auto& [run, cells] : lastRow)
      byValues[{std::stoi(cells[1]), cells[2] == "on"}].push_back(std::stod(cells[std::size_t(largest)]));
    QCOMPARE(e->chart->Groups().size(), byValues.size());
    for (const auto& g : e->chart->Groups()) {
      const std::vector<double>& v = byValues.at({int(g.x), int(g.y)});
      const double mean = (v[0] + v[1] + v[2]) / 3;
      const double sd = std::sqrt(((v[0] - mean) * (v[0] - mean) + (v[1] - mean) * (v[1] - mean) +
                                   (v[2] - mean) * (v[2] - mean)) / 2);
      QCOMPARE(g.mean, mean);
      QVERIFY(std::abs(g.deviation - sd) < 1e-12);
    }
    // One varied setting on the axis: points and a band; pictures export.
    e->yBox->setCurrentIndex(0);
    QVERIFY(!e->chart->ShowsHeatMap());
    QCOMPARE(e->chart->Points().size(), 12u);
    // In the window's words, the CSV's name in the tooltip; whole ticks for whole numbers.
    QCOMPARE(e->measureBox->currentText(), QString::fromUtf8("Größter Cluster"));
    QCOMPARE(e->measureBox->currentData().toString(), QString("largest"));
    const int column = e->Results().Column("largest");
    QCOMPARE(e->table->model()->headerData(column, Qt::Horizontal).toString(), QString::fromUtf8("Größter Cluster"));
    QCOMPARE(e->table->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("largest"));
    const auto [xStep, yStep] = e->chart->WholeTickSteps();
    QVERIFY(xStep >= 1 && xStep == std::floor(xStep));
    QVERIFY(yStep >= 1 && yStep == std::floor(yStep));
    // Means of the last measurements lie between whole numbers; the ticks do not.
    e->modeBox->setCurrentIndex(1);
    e->lastBox->setValue(3);
    const bool between = std::any_of(e->chart->Points().begin(), e->chart->Points().end(),
                                      [](const auto& p) { return p.measure != std::floor(p.measure); });
    QVERIFY(between);
    const double meanStep = e->chart->WholeTickSteps().second;
    QVERIFY2(meanStep >= 1 && meanStep == std::floor(meanStep), qPrintable(QString::number(meanStep)));
    e->modeBox->setCurrentIndex(0);
    QCOMPARE(e->chart->Groups().size(), 2u);
    e->askForSave = [this](const QString&, const QString& filter) {
      return File(filter.contains("svg") ? "chart.svg" : "chart.png");
    };
    QTest::mouseClick(e->exportPng, Qt::LeftButton);
    QTest::mouseClick(e->exportSvg, Qt::LeftButton);
    QVERIFY(ReadAll(File("chart.png")).startsWith("\x89PNG"));
    QVERIFY(ReadAll(File("chart.svg")).contains("<svg"));

    // A run replayed in the window ends on its last row.
    PlateOf(*w)->Controls().tempoBar->setValue(PlateWindow::kTempoMax);
    QString atEnd;  // the plate steps on once the play has ended
    connect(PlateOf(*w), &PlateWindow::PlayEnded, this,
            [&] { atEnd = QString::fromStdString(mp::SeriesRow(PlateOf(*w)->Plate())); });
    emit e->Replay(7);
    QVERIFY(PlateOf(*w)->Playing());
    QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
    std::string expected;
    for (std::size_t k = 3; k < lastRow[7].size(); ++k) expected += (k > 3 ? "," : "") + lastRow[7][k];
    QCOMPARE(atEnd, QString::fromStdString(expected + "\n"));
  }

  // "Wie die Platte jetzt": the plate as the dialog opened, saved beside the
  // plan, gives the runner the dialog's rows.
  void plateStartTravelsWithThePlan() {
    QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
    for (int k = 0; k < 3; ++k) QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    for (int k = 0; k < 5; ++k) QTest::mouseClick(PlateOf(*w)->Controls().stepButton, Qt::LeftButton);
    QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);  // a paused start records nothing
    const QString plan = File("platte.mpplan");
    ExperimentWindow* e = RunThroughDialog(
        [](ExperimentDialog& d) {
          QVERIFY(d.fromPlate->isChecked());
          d.values[0]->setText("0 bis 100, Schritt 50");
          d.seeds->setText("1, 9");
          d.steps->setValue(20);
          d.every->setValue(5);
        },
        plan);
    QTRY_VERIFY_WITH_TIMEOUT(!e->Running(), 120000);
    QVERIFY(QFile::exists(File("platte-start.mpstate")));
    QCOMPARE(Runner({"sweep", "--plan", plan, "--csv", File("platte.csv")}), 0);
    QCOMPARE(QByteArray::fromStdString(e->Results().Csv()), ReadAll(File("platte.csv")));
    QCOMPARE(e->Results().Runs(), 6u);
    // Opening the plan fills the dialog with it.
    w->findChild<ExperimentMenu*>()->runDialog = [](ExperimentDialog& d) {
      [&] {
        QVERIFY(d.fromPlanState->isChecked());
        QCOMPARE(d.values[0]->text(), QString("0 bis 100, Schritt 50"));
        QCOMPARE(d.seeds->text(), QString("1, 9"));
        QCOMPARE(d.steps->value(), 20);
      }();
      return false;
    };
    QVERIFY(w->findChild<ExperimentMenu*>()->Open(plan));
  }

  // A paused plate would give runs without a row: the experiment is refused
  // before any run, in German, and no window says "fertig".
  void pausedPlateIsRefused() {
    for (int k = 0; k < 2; ++k) QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
    QString warned;
    QTimer closer;  // the warning is a modal box: read it and close it
    connect(&closer, &QTimer::timeout, [&warned] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        warned = box->text();
        box->accept();
      }
    });
    closer.start(20);
    ExperimentWindow* e = RunThroughDialog([](ExperimentDialog& d) {
      QVERIFY(d.fromPlate->isChecked());
      d.values[0]->setText("0, 100");
      d.steps->setValue(20);
    });
    closer.stop();
    QVERIFY2(warned.startsWith("Experiment fehlgeschlagen: die Platte ist angehalten, wenn die aufgezeichneten "
                               "Schritte beginnen"), qPrintable(warned));
    QVERIFY(!e->Started());
  }

  // Closing the window while an experiment runs, or holds runs no exported
  // CSV has, asks first (Ctrl+Q once closed at once: 2,056 runs gone).
  void closingAsksWhileRunsWouldBeLost() {
    w->show();
    ExperimentWindow* e = RunThroughDialog([](ExperimentDialog& d) {
      d.fromScenario->setChecked(true);
      d.scenario->setPlainText("create-pts\ncreate-pts\n");
      d.seeds->setText("1 bis 400");
      d.steps->setValue(2000);
      d.jobs->setValue(1);
    });
    QTRY_VERIFY_WITH_TIMEOUT(e->Done() > 0, 60000);
    QString asked;
    const auto answer = [&asked](const QString& button) {
      QTimer::singleShot(50, [&asked, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked = box->text();
        for (QAbstractButton* b : box->buttons())
          if (b->text() == button) b->click();
      });
    };
    answer("Abbrechen");
    QVERIFY(!w->close());
    QVERIFY2(asked.startsWith("Ein Experiment läuft: "), qPrintable(asked));
    QVERIFY(w->isVisible() && e->Running());
    e->Cancel();
    QTRY_VERIFY(!e->Running());
    asked.clear();
    answer("Abbrechen");
    QVERIFY(!w->close());  // its runs are in no exported file
    QVERIFY2(asked.startsWith("Die Ergebnisse des Experiments ("), qPrintable(asked));
    e->askForSave = [this](const QString&, const QString&) { return File("kept.csv"); };
    QTest::mouseClick(e->exportCsv, Qt::LeftButton);
    QVERIFY(w->close());  // exported: nothing to lose, nothing asked
  }

  // An experiment of more than 100,000 runs asks before it starts.
  void manyRunsAskFirst() {
    QString asked;
    QTimer answer;  // the question is a modal box: read it and say no
    connect(&answer, &QTimer::timeout, [&asked] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      asked = box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == "Abbrechen") b->click();
    });
    answer.start(20);
    ExperimentWindow* e = RunThroughDialog([](ExperimentDialog& d) {
      d.fromScenario->setChecked(true);
      d.scenario->setPlainText("create-pts\n");
      d.values[0]->setText("0 bis 200");  // a field holds 100,000 values at most
      d.seeds->setText("1 bis 1000");
      d.steps->setValue(1);
    });
    answer.stop();
    QCOMPARE(asked, QString::fromUtf8("Das Experiment hat 201000 Läufe, mehr als 100000 Läufe: das kann lange "
                                      "dauern. Starten?"));
    QVERIFY(!e->Started());
  }

  // Fields refuse what does not hold, as typed, in German; Starten waits.
  void fieldsRefuseBadInput() {
    const struct {
      const char* text;
      std::int64_t least, most;
      bool onOff;
      const char* why;
    } cases[] = {
        {"10, 30, 50", 0, 200, false, ""},
        {"10 bis 90, Schritt 10", 0, 200, false, ""},
        {"300", 0, 200, false, "„300“ liegt außerhalb von 0 bis 200"},
        {"10, , 30", 0, 200, false, "„10, , 30“: ein Wert fehlt zwischen den Kommas"},
        {"zehn", 0, 200, false, "„zehn“ ist keine ganze Zahl"},
        {"90 bis 10", 0, 200, false, "„90 bis 10“: der Anfang liegt hinter dem Ende"},
        {"10 bis 90, Schritt 0", 0, 200, false, "der Schritt muss größer als 0 sein, nicht „0“"},
        {"0 bis 4294967295", 0, 4294967295LL, false, "„0 bis 4294967295“ sind mehr als 100000 Werte"},
        {"", 0, 200, false, "keine Werte"},
        {"an, vielleicht", 0, 1, true, "„vielleicht“: hier gilt „an“ oder „aus“"},
        {"1..3", 0, 4294967295LL, false, ""},  // the runner's forms
        {"10:90:20", 0, 200, false, ""},
        {"3..1", 0, 200, false, "„3..1“: der Anfang liegt hinter dem Ende"},
        {"1..x", 0, 200, false, "„x“ ist keine ganze Zahl"},
        {"10:90:0", 0, 200, false, "der Schritt muss größer als 0 sein, nicht „0“"},
    };
    for (const auto& c : cases)
      QCOMPARE(experiment::ParseValues(QString::fromUtf8(c.text), c.least, c.most, c.onOff).why, QString::fromUtf8(c.why));
    QCOMPARE(experiment::ParseValues("10 bis 30, Schritt 10", 0, 200).values, (std::vector<std::int64_t>{10, 20, 30}));
    QCOMPARE(experiment::ParseValues("10:30:10", 0, 200).values, (std::vector<std::int64_t>{10, 20, 30}));
    QCOMPARE(experiment::ParseValues("1..3", 0, 9).values, (std::vector<std::int64_t>{1, 2, 3}));
    QCOMPARE(experiment::RunsText(1), QString("1 Lauf"));
    // Results keep numbers once, within their bound, as a prefix of the runs.
    experiment::Results bounded("run,set_cells,step\r", 12);
    QVERIFY(bounded.Add(0, "0,on,1\r\n0,on,2\r\n"));
    QVERIFY(bounded.Add(2, "2,off,1\r\n"));
    QVERIFY(!bounded.Add(1, "1,off,1\r\n1,off,2\r\n"));  // 15 numbers: past the bound
    bounded.DropFrom(1);
    QCOMPARE(bounded.Kept(), 6u);
    QCOMPARE(QString::fromStdString(bounded.Csv()), QString("run,set_cells,step\r\n0,on,1\r\n0,on,2\r\n"));
    QCOMPARE(experiment::RunsText(3, true), QString::fromUtf8("3 Läufen"));

    ExperimentDialog d(w.get(), PlateOf(*w)->Plate());
    d.values[1]->setText("0, 10");  // Mindestabstand starts at 1
    QVERIFY(d.refusals[1]->isVisibleTo(&d));
    QCOMPARE(d.refusals[1]->text(), QString::fromUtf8("„0“ liegt außerhalb von 1 bis 50"));
    QVERIFY(!d.startButton->isEnabled());
    d.values[1]->setText("1, 10");
    QVERIFY(!d.refusals[1]->isVisibleTo(&d));
    d.seeds->setText("1 bis 4");
    QVERIFY(d.startButton->isEnabled());
    QVERIFY(d.summary->text().startsWith(QString::fromUtf8("8 Läufe · etwa ")));
    d.fromScenario->setChecked(true);
    d.scenario->setPlainText("create-pts\nspringen\n");
    QVERIFY(!d.startButton->isEnabled());
    QVERIFY(d.summary->text().contains("springen"));
  }

  // "Abbrechen" keeps the runs that finished, each whole; a failing run
  // stops the experiment, named with its settings and reason in German.
  void cancelKeepsWholeRunsAndFailuresAreNamed() {
    ExperimentWindow* e = RunThroughDialog([](ExperimentDialog& d) {
      d.fromScenario->setChecked(true);
      d.scenario->setPlainText("create-pts\ncreate-pts\ncreate-pts\n");
      d.seeds->setText("1 bis 200");
      d.steps->setValue(2000);
      d.every->setValue(500);
    });
    QTRY_VERIFY_WITH_TIMEOUT(e->Results().Runs() >= 1, 60000);
    QTest::mouseClick(e->cancelButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!e->Running(), 60000);
    QVERIFY(e->Results().Runs() < 200u);
    for (const auto& [run, rows] : e->Results().Numbers()) QCOMPARE(rows.size(), 4u);
    QVERIFY(e->status->text().contains("abgebrochen"));

    e = RunThroughDialog([](ExperimentDialog& d) {
      d.fromScenario->setChecked(true);
      d.scenario->setPlainText("create-pts\nload /nonexistent/zustand.mpstate\n");
      d.values[0]->setText("0, 100");
      d.seeds->setText("1 bis 3");
      d.steps->setValue(5);
    });
    QTRY_VERIFY_WITH_TIMEOUT(!e->Running(), 60000);
    QVERIFY2(e->status->text().contains(QString::fromUtf8(
                 "Experiment abgebrochen: Lauf 0 der Versuchsreihe (radius=0, Seed 1): Zeile 2: kann nicht laden: "
                 "'/nonexistent/zustand.mpstate': Datei oder Verzeichnis nicht gefunden")),
             qPrintable(e->status->text()));
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(top)) box->close();
  }
};

QTEST_MAIN(ExperimentTest)
#include "experiment_test.moc"
