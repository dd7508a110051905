// moveplate: the program's window and its event loop.
#include <QApplication>

#include "main_window.h"
#include "startup/thread_waiting.h"

int main(int, char** argv) {
  mp::WaitBrieflyThenSleep(argv);
  // The program takes no command line: Qt sees only the program name.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName("MovePlate");
  MainWindow window;
  window.move(0, 0);
  window.show();
  return QApplication::exec();
}
