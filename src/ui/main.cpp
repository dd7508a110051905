// moveplate: the plate window and its event loop.
#include <QApplication>

#include "plate_window.h"

int main(int, char** argv) {
  // The program takes no command line: Qt sees only the program name.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName("MovePlate");
  PlateWindow window;
  window.move(0, 0);
  window.show();
  return QApplication::exec();
}
