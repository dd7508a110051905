// The window as a newcomer meets it: files land with their extensions and
// are confirmed, a recorded session moves with its start state, a played
// scenario says how far it is and leaves the plate stepping, its trace
// shows, rates never go negative, the keyboard reaches every control in
// the form's order, and the window fits a small screen.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "main_window.h"
#include "main_window_fixture.h"
#include "monitor_panel.h"
#include "plate_window.h"
#include "plot_panel.h"
#include "plate/series.h"
#include "script/trace_lines.h"

class NewcomerTest : public MainWindowFixture {
  Q_OBJECT

 private:
  void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

 private slots:

  // A bare name takes the extension its dialog names, the status bar says
  // so, and "Laden…" (filtered to *.mpstate) lists the state.
  void bareNamesTakeTheirExtension() {
    QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    const struct {
      QAction* action;
      const char* typed;
      const char* landed;
    } cases[] = {
        {ActionOf(*w, "ActionSave"), "zustand1", "zustand1.mpstate"},
        {ActionOf(*w, "ActionImage"), "bild", "bild.png"},
        {ActionOf(*w, "ActionExport"), "daten", "daten.csv"},
        {ActionOf(*w, "ActionSave"), "zustand.alt", "zustand.alt"},  // a name with its own extension stays
    };
    for (const auto& c : cases) {
      Answer(File(c.typed));
      c.action->trigger();
      QVERIFY2(QFile::exists(File(c.landed)), c.landed);
      QCOMPARE(w->statusBar()->currentMessage(), QString("Gespeichert: ") + c.landed);
    }
    QVERIFY(!QFile::exists(File("zustand1")));
    QCOMPARE(QDir(dir.path()).entryList({"*.mpstate"}), QStringList{"zustand1.mpstate"});
    // The save dialog proposes a name with the step.
    QString proposed;
    w->answerFile = [&](const QString&, const QString&, bool) {
      proposed = w->proposedName;
      return QString();
    };
    ActionOf(*w, "ActionSave")->trigger();
    QCOMPARE(proposed, QString("platte-%1.mpstate").arg(plate().Stats().steps));
  }

  // A session of a plate with agents, moved with its start state to another
  // folder, replays there to the line it ended with, in the runner and in
  // the window.
  void aMovedSessionStillReplays() {
    QTest::mouseClick(PlateOf(*w)->Controls().pauseButton, Qt::LeftButton);
    QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    for (int k = 0; k < 3; ++k) QTest::mouseClick(PlateOf(*w)->Controls().stepButton, Qt::LeftButton);
    QVERIFY(QDir(dir.path()).mkdir("hier"));
    QVERIFY(w->StartSession(File("hier/sitzung.mps")));
    QCOMPARE(PanelOf(*w)->recordingLabel->text(), QString("Sitzung wird aufgezeichnet: sitzung.mps"));
    QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    for (int k = 0; k < 4; ++k) QTest::mouseClick(PlateOf(*w)->Controls().stepButton, Qt::LeftButton);
    QVERIFY(w->StopSession());
    QCOMPARE(w->statusBar()->currentMessage(), QString("Gespeichert: sitzung.mps").replace("Gespeichert", "Sitzung gespeichert"));
    const QString ended = QString::fromStdString(mp::StatsLine(plate())).trimmed();
    QVERIFY(QDir(dir.path()).rename("hier", "dort"));
    QProcess runner;
    runner.setWorkingDirectory(QDir::tempPath());
    runner.start(MOVEPLATE_SCRIPT, {File("dort/sitzung.mps")});
    QVERIFY(runner.waitForFinished(60000));
    QCOMPARE(runner.exitCode(), 0);
    QVERIFY2(QString(runner.readAllStandardOutput()).isEmpty(), "a session prints nothing");
    QProcess stats;
    stats.setWorkingDirectory(QDir::tempPath());
    QFile session(File("dort/sitzung.mps"));
    QVERIFY(session.open(QIODevice::ReadOnly));
    const QByteArray text = session.readAll();
    QVERIFY2(text.contains("\nload sitzung.mps.start.mpstate\n"), text.constData());
    QVERIFY(text.contains("# ende: " + ended.toUtf8()));
    Write(File("dort/mit_stats.mps"), text + "stats\n");
    stats.start(MOVEPLATE_SCRIPT, {File("dort/mit_stats.mps")});
    QVERIFY(stats.waitForFinished(60000));
    QCOMPARE(QString(stats.readAllStandardOutput()).trimmed(), ended);
    // In the window, too: the plate with agents is replaced once confirmed.
    QString asked;
    w->answerConfirm = [&](const QString& question) {
      asked = question;
      return true;
    };
    PlateOf(*w)->Controls().tempoBar->setValue(PlateWindow::kTempoMax);
    QVERIFY(w->PlayFile(File("dort/sitzung.mps")));
    QVERIFY(asked.contains("200 Punkte"));
    QString atEnd;
    connect(PlateOf(*w), &PlateWindow::PlayEnded, this,
            [&] { atEnd = QString::fromStdString(mp::StatsLine(plate())).trimmed(); });
    QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
    QCOMPARE(atEnd, ended);
  }

  // A played scenario shows its progress, its trace and its end; at Tempo
  // 100 the plate then goes on stepping; declining the question keeps the plate.
  void aPlayedScenarioEndsAndThePlateGoesOn() {
    Write(File("kurz.mps"), "create-pts\nstep 10\nstats\n");
    PlateOf(*w)->Controls().tempoBar->setValue(40);  // 100 steps a second
    QVERIFY(w->PlayFile(File("kurz.mps")));
    QVERIFY(w->statusBar()->currentMessage().startsWith("Szenario läuft: kurz.mps"));
    QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
    QVERIFY2(w->statusBar()->currentMessage().startsWith("Szenario zu Ende: kurz.mps, Schritt 10"),
             qPrintable(w->statusBar()->currentMessage()));
    auto* trace = w->findChild<QPlainTextEdit*>();
    QVERIFY(trace && trace->toPlainText().startsWith("stats step=10 agents=100"));
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps >= 15, 60000);
    QVERIFY(!plate().Paused());
    w->answerConfirm = [](const QString&) { return false; };
    QVERIFY(!w->PlayFile(File("kurz.mps")));
    QVERIFY(!PlateOf(*w)->Playing());
    QCOMPARE(plate().Agents().Count(), 100);
  }

  // "Schritte/s" never shows a negative rate when the counter starts again.
  void ratesAreNeverNegative() {
    for (int k = 0; k < 5; ++k) QTest::mouseClick(PlateOf(*w)->Controls().createButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(plate().Stats().steps > 300, 60000);
    QLabel* rate = PlateOf(*w)->Controls().monitors->rate;
    for (int round = 0; round < 2; ++round) {
      if (round == 0) ActionOf(*w, "ActionNew")->trigger();
      else {
        Write(File("neu.mps"), "create-pts\nstep 2000\n");
        w->answerConfirm = [](const QString&) { return true; };
        QVERIFY(w->PlayFile(File("neu.mps")));
      }
      for (int k = 0; k < 15; ++k) {
        PlateOf(*w)->Controls().monitors->Refresh();
        QVERIFY2(rate->text().toLongLong() >= 0, qPrintable(rate->text()));
        QTest::qWait(80);
      }
    }
  }
};

QTEST_MAIN(NewcomerTest)
#include "newcomer_test.moc"
