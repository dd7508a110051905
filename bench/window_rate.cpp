// Steps per second of the real window (offscreen, idle-driven, with painting)
// against the headless step on the same population, in one run; and of the
// window with and without its monitors.
//   QT_QPA_PLATFORM=offscreen build/bench/window_rate [seconds]
// With --xcb, on the real xcb platform of a private Xvfb: steps per second
// shown, and how long a click on "Pause" waits before the window takes it.
//   build/bench/window_rate --xcb [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include <QDir>

#include "main_window.h"
#include "../tests/ui/window_parts.h"
#include "plate_image.h"
#include "plate_window.h"
#include "plot_panel.h"
#include "plate/state_file.h"
#include "window_profile.h"
#include "pause_latency.h"
#include "x_session.h"

namespace {

// Steps a second of the plate of a shown window over ms, after a warm-up.
double StepsShown(const mp::Plate& plate, int ms) {
  QTest::qWait(300);
  const auto start = plate.Stats().steps;
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(ms);
  return static_cast<double>(plate.Stats().steps - start) * 1000.0 / static_cast<double>(clock.elapsed());
}

double WindowRate(int agents, bool monitors, int ms) {
  PlateWindow w(nullptr, monitors);
  w.show();
  for (int i = 0; i < agents / 100; ++i) QTest::mouseClick(w.Controls().createButton, Qt::LeftButton);
  return StepsShown(w.Plate(), ms);
}

// The main window: its plot shown or hidden, recording a video or not.
double MainRate(int agents, bool plot, bool recording, int ms) {
  MainWindow w;
  w.show();
  PanelOf(w)->setVisible(plot);
  for (int i = 0; i < agents / 100; ++i) QTest::mouseClick(PlateOf(w)->Controls().createButton, Qt::LeftButton);
  if (recording) w.StartRecording(QDir::temp().filePath("moveplate_window_rate.mp4"));
  const double rate = StepsShown(PlateOf(w)->Plate(), ms);
  if (recording) w.StopRecording();
  return rate;
}

// Steps a second of a plate stepped on this thread over ms, after a warm-up.
double IdleRate(mp::Plate& plate, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) plate.IdleStep();
  const auto start = plate.Stats().steps;
  clock.restart();
  while (clock.elapsed() < ms) plate.IdleStep();
  return static_cast<double>(plate.Stats().steps - start) * 1000.0 / static_cast<double>(clock.elapsed());
}

double HeadlessRate(int agents, int ms) {
  mp::Plate plate;
  plate.Start();
  for (int i = 0; i < agents / 100; ++i) plate.CreatePoints();
  return IdleRate(plate, ms);
}

// Steps a second of a headless plate loaded from path, painting every step or not.
double HeadlessFrom(const std::string& path, bool painted, int ms) {
  mp::Plate plate(mp::Plate::Headless);
  mp::Reason why;
  if (!mp::LoadState(plate, path, why)) return -1;
  plate.paintEveryStep = painted;
  return IdleRate(plate, ms);
}

int XcbMain(int argc, char** argv, int ms) {
  XvfbServer server;
  if (server.Display().empty()) {
    std::printf("skipped: Xvfb could not start\n");
    return 0;
  }
  server.UseForQt();
  QApplication app(argc, argv);
  FakePointer pointer(server.Display());
  const std::string state = QDir::temp().filePath("moveplate_window_rate.mpstate").toStdString();
  for (const bool visibleOnly : {false, true})
    for (const int agents : {1000, 20000}) {
      MainWindow w;
      w.move(0, 0);
      w.show();
      ActionOf(w, "ActionVisibleOnly")->setChecked(visibleOnly);
      for (int i = 0; i < agents / 100; ++i) PlateOf(w)->Plate().CreatePoints();
      PlateOf(w)->Sync();
      // Pictures shown: every repaint of the plate's image.
      long pictures = 0;
      QObject::connect(PlateOf(w)->Controls().image, &PlateImage::AboutToPaint, [&pictures] { ++pictures; });
      QTest::qWait(300);
      mp::Reason why;
      if (!mp::SaveState(PlateOf(w)->Plate(), state, why)) return 1;
      const long before = pictures;
      const auto stepsBefore = PlateOf(w)->Plate().Stats().steps;
      TheWindowProfile().Reset();
      QElapsedTimer clock;
      clock.start();
      QTest::qWait(ms);
      const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
      const WindowProfile profile = TheWindowProfile();
      const auto steps = static_cast<double>(PlateOf(w)->Plate().Stats().steps - stepsBefore);
      const double rate = steps / seconds, shown = static_cast<double>(pictures - before) / seconds;
      // The same plate headless, in the same run: unpainted, and painted every step.
      const double unpainted = HeadlessFrom(state, false, ms), painted = HeadlessFrom(state, true, ms);
      std::printf("%5d agents on xcb%s: %.1f steps/s, %.1f pictures/s shown; headless %.1f unpainted (%.2f), "
                  "%.1f painted (%.2f)\n",
                  agents, visibleOnly ? " (Nur sichtbare Bilder zeichnen)" : "", rate, shown, unpainted, rate / unpainted,
                  painted, rate / painted);
      std::printf("      per step:");
      double accounted = 0;
      for (int p = 0; p < WindowProfile::Parts; ++p) {
        std::printf(" %s %.3f ms,", WindowProfile::kNames[p], 1000.0 * profile.seconds[p] / steps);
        accounted += profile.seconds[p];
      }
      std::printf(" other %.3f ms\n", 1000.0 * (seconds - accounted) / steps);
      if (pointer.Ok()) {
        std::vector<double> l = PauseLatencies(w, pointer, 20);
        std::sort(l.begin(), l.end());
        if (!l.empty())
          std::printf("      \"Pause\" taken after %.1f ms median, %.1f ms at most (%zu clicks)\n", l[l.size() / 2],
                      l.back(), l.size());
      }
      std::fflush(stdout);
    }
  std::remove(state.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--xcb")) {
    const int ms = (argc > 2 ? std::atoi(argv[2]) : 3) * 1000;
    return XcbMain(argc, argv, ms);
  }
  QApplication app(argc, argv);
  const int ms = (argc > 1 ? std::atoi(argv[1]) : 3) * 1000;
  for (int agents : {100, 1000}) {
    const double headless = HeadlessRate(agents, ms);
    const double window = WindowRate(agents, true, ms);
    const double bare = WindowRate(agents, false, ms);
    std::printf("%5d agents: headless %.0f steps/s, window %.0f (%.2f of headless), window without monitors %.0f "
                "(monitors cost %.1f %%)\n",
                agents, headless, window, window / headless, bare, 100.0 * (bare - window) / bare);
  }
  for (int agents : {1000, 20000}) {
    const double shown = MainRate(agents, true, false, ms), hidden = MainRate(agents, false, false, ms);
    std::printf("%5d agents: main window, plot shown %.0f steps/s, hidden %.0f (the plot costs %.1f %%)\n", agents,
                shown, hidden, 100.0 * (hidden - shown) / hidden);
  }
  const double plain = MainRate(1000, true, false, ms), recording = MainRate(1000, true, true, ms);
  std::printf(" 1000 agents: recording a video %.0f steps/s against %.0f (recording costs %.1f %%)\n", recording,
              plain, 100.0 * (plain - recording) / plain);
  return 0;
}
