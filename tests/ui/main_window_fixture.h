// What the main window's test suites share: a shown window made afresh for
// every test, a temporary folder, and the menu's file dialogs answered.
#pragma once

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "main_window.h"
#include "plate_window.h"

class MainWindowFixture : public QObject {
  Q_OBJECT

 protected:
  std::unique_ptr<MainWindow> w;
  QTemporaryDir dir;
  mp::Plate& plate() { return w->Plate->Plate(); }
  QString File(const QString& name) { return dir.filePath(name); }
  // The menu's dialogs answer with this file.
  void Answer(const QString& path) {
    w->AskForFile = [path](const QString&, const QString&, bool) { return path; };
  }
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 protected slots:
  void init() {
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  void cleanup() { w.reset(); }
};
