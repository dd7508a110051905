// What the main window's test suites share: a shown window made afresh for
// every test, a temporary folder, and the menu's file dialogs answered.
#pragma once

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "main_window.h"
#include "window_parts.h"
#include "plate_window.h"
#include "plot_panel.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/script_input.h"
#include "script/trace_lines.h"

// The main window with its questions answered by the test (each falls back
// to the real dialog when the test sets no answer).
class AnsweredWindow : public MainWindow {
 public:
  std::function<QString(const QString& title, const QString& filter, bool save)> answerFile;
  std::function<bool(const QString& question)> answerConfirm;

 protected:
  QString AskForFile(const QString& title, const QString& filter, bool save) override {
    return answerFile ? answerFile(title, filter, save) : MainWindow::AskForFile(title, filter, save);
  }
  bool Confirm(const QString& question) override {
    return answerConfirm ? answerConfirm(question) : MainWindow::Confirm(question);
  }
};

class MainWindowFixture : public QObject {
  Q_OBJECT

 protected:
  std::unique_ptr<AnsweredWindow> w;
  QTemporaryDir dir;
  mp::Plate& plate() { return PlateOf(*w)->Plate(); }
  QString File(const QString& name) { return dir.filePath(name); }
  // The menu's dialogs answer with this file.
  void Answer(const QString& path) {
    w->answerFile = [path](const QString&, const QString&, bool) { return path; };
  }
  // The stats line the runner ends a scenario with, `stats` appended; a
  // session's start state is looked for beside path, when given.
  static std::string RunnerStats(const std::string& text, const std::string& path = {}) {
    mp::ParseResult parsed = mp::ParseScenario(text + "stats\n");
    if (!parsed.ok()) return "malformed: " + parsed.error.English();
    if (!path.empty()) mp::LoadBesideScenario(parsed.commands, path);
    mp::Plate plate;
    plate.Start();
    std::ostringstream trace;
    mp::Reason problem;
    mp::RunScenario(parsed.commands, plate, trace, problem);
    const std::string out = trace.str();
    return out.substr(out.rfind("stats "));
  }
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 protected slots:
  void init() {
    w = std::make_unique<AnsweredWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  void cleanup() { w.reset(); }
};
