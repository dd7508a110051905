// moveplate: the program's window and its event loop.
#include <QApplication>

#include <cstdio>

#include "german.h"
#include "main_window.h"
#include "startup/thread_waiting.h"

int main(int, char** argv) {
  mp::WaitBrieflyThenSleep(argv);
  // The program takes no command line: Qt sees only the program name.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName("MovePlate");
  if (!InstallGermanTranslations())
    std::fprintf(stderr, "moveplate: Qt's German texts are missing (Debian's qt6-translations-l10n); the file dialogs speak English\n");
  MainWindow window;
  window.move(0, 0);
  window.show();
  return QApplication::exec();
}
