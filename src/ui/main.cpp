// moveplate: the program's window and its event loop.
//   moveplate [--record-session FILE] [--play FILE] [STATE_FILE]
// Exit status: 0; 1 a session could not be started or, at the end, written
// (the error box said why); 2 bad usage.
#include <QApplication>
#include <QSettings>
#include <QStatusBar>
#include <cstdio>
#include <string>

#include "example_dialog.h"
#include "language.h"
#include "main_window.h"
#include "model/thread_count.h"

namespace {

const char kUsage[] =
    "Aufruf: moveplate [--record-session DATEI] [--play DATEI] [ZUSTAND]\n"
    "  ZUSTAND                  lädt einen gespeicherten Zustand (.mpstate)\n"
    "  --record-session DATEI   zeichnet die Sitzung als Szenario für moveplate-script auf\n"
    "  --play DATEI             spielt ein Szenario im Fenster ab\n"
    "  --version, --help\n";

struct Arguments {
  std::string state, session, play;
};

// 0: go on; otherwise the status to end with.
int Parse(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return -1;
    }
    if (a == "--version") {
      std::printf("moveplate %s\n", MOVEPLATE_VERSION);
      return -1;
    }
    if (a == "--record-session" || a == "--play") {
      if (i + 1 == argc) {
        std::fprintf(stderr, "moveplate: %s braucht eine Datei\n%s", a.c_str(), kUsage);
        return 2;
      }
      (a == "--play" ? args.play : args.session) = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "moveplate: unbekannte Option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (args.state.empty()) {
      args.state = a;
    } else {
      std::fprintf(stderr, "moveplate: nur ein Zustand kann geladen werden\n%s", kUsage);
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (const int status = Parse(argc, argv, args)) return status < 0 ? 0 : status;
  // Qt sees only the program name: the options above are the program's own.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName("MovePlate");
  QApplication::setApplicationVersion(MOVEPLATE_VERSION);
  QApplication::setOrganizationName("MovePlate");
  QApplication::setDesktopFileName("moveplate");
  if (!SwitchLanguage(Language::German))
    std::fprintf(stderr, "moveplate: Qt's German texts are missing (Debian's qt6-translations-l10n); the file dialogs speak English\n");
  MainWindow window;
  window.move(0, 0);
  // The language, scale, size and start offer of the last run.
  QSettings settings;
  window.RestoreSettings(settings);
  window.show();
  // Started with nothing to load or play: the examples are offered.
  if (args.state.empty() && args.play.empty() && args.session.empty() && window.OffersExamplesAtStart())
    (new ExampleDialog(&window))->show();
  if (const mp::Reason notice = mp::DefaultThreadsNotice(); !notice.Empty())
    window.statusBar()->showMessage(QString::fromStdString(notice.German()));
  if (!args.state.empty()) window.LoadFrom(QString::fromLocal8Bit(args.state.c_str()));
  if (!args.session.empty() && !window.StartSession(QString::fromLocal8Bit(args.session.c_str()))) return 1;
  if (!args.play.empty()) window.PlayFile(QString::fromLocal8Bit(args.play.c_str()));
  const int status = QApplication::exec();
  window.SaveSettings(settings);
  return window.SessionLost() ? 1 : status;
}
