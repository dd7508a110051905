// Steps per second of the real window (offscreen, idle-driven, with painting)
// against the headless step on the same population, in one run; and of the
// window with and without its monitors.
//   QT_QPA_PLATFORM=offscreen build/bench/window_rate [seconds]
// With --xcb, on the real xcb platform of a private Xvfb: steps per second
// shown, and how long a click on "Pause" waits before the window takes it.
//   build/bench/window_rate --xcb [seconds]
// With --xcb-threads, the xcb rows for 1, 2, 4, ... threads up to the cores.
//   build/bench/window_rate --xcb-threads [seconds]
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
#include "picture_thread.h"
#include "../tests/ui/window_parts.h"
#include "plate_image.h"
#include "plate_window.h"
#include "plot_panel.h"
#include "model/thread_count.h"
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

// One case of the window on xcb against the same plate headless, in one run.
struct XcbCase {
  double rate = 0, shown = 0, unpainted = 0, painted = 0, steps = 0, seconds = 0;
  double pictures = 0, paintingSeconds = 0;  // painted on the picture thread
  WindowProfile profile;
  std::vector<double> pauseLatencies;  // ms, sorted; with a pointer only
};

XcbCase MeasureXcb(bool visibleOnly, int agents, int ms, const std::string& state, FakePointer* pointer) {
  XcbCase c;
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
  if (!mp::SaveState(PlateOf(w)->Plate(), state, why)) return c;
  const long before = pictures;
  const auto stepsBefore = PlateOf(w)->Plate().Stats().steps;
  TheWindowProfile().Reset();
  const PictureThread& thread = PlateOf(w)->Pictures();
  const auto paintedBefore = thread.PicturesPainted();
  const double paintingBefore = thread.PaintingSeconds();
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(ms);
  c.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  c.pictures = static_cast<double>(thread.PicturesPainted() - paintedBefore);
  c.paintingSeconds = thread.PaintingSeconds() - paintingBefore;
  c.profile = TheWindowProfile();
  c.steps = static_cast<double>(PlateOf(w)->Plate().Stats().steps - stepsBefore);
  c.rate = c.steps / c.seconds;
  c.shown = static_cast<double>(pictures - before) / c.seconds;
  // The same plate headless, in the same run: unpainted, and painted every step.
  c.unpainted = HeadlessFrom(state, false, ms);
  c.painted = HeadlessFrom(state, true, ms);
  if (pointer && pointer->Ok()) {
    c.pauseLatencies = PauseLatencies(w, *pointer, 20);
    std::sort(c.pauseLatencies.begin(), c.pauseLatencies.end());
  }
  return c;
}

int XcbMain(int argc, char** argv, int ms, bool byThreads) {
  XvfbServer server;
  if (server.Display().empty()) {
    std::printf("skipped: Xvfb could not start\n");
    return 0;
  }
  server.UseForQt();
  QApplication app(argc, argv);
  FakePointer pointer(server.Display());
  const std::string state = QDir::temp().filePath("moveplate_window_rate.mpstate").toStdString();
  if (byThreads) {
    // The window's rows for 1, 2, 4, ... threads up to this process's cores,
    // as bench/scaling.sh gives the step's.
    const int cores = mp::UsableCores();
    std::vector<int> counts;
    for (int t = 1; t < cores; t *= 2) counts.push_back(t);
    counts.push_back(cores);
    std::printf("%d cores; window steps/s (pictures/s) and its share of headless unpainted | painted\n", cores);
    for (const int threads : counts) {
      mp::Reason lowered, why;
      if (!mp::UseThreads(threads, lowered, why)) {
        std::fprintf(stderr, "window_rate: %d threads: %s\n", threads, why.English().c_str());
        return 1;
      }
      for (const bool visibleOnly : {false, true})
        for (const int agents : {1000, 20000}) {
          const XcbCase c = MeasureXcb(visibleOnly, agents, ms, state, nullptr);
          std::printf("%3d threads %6d agents %-18s %8.1f steps/s (%5.1f pictures/s)  %.2f of %8.1f unpainted | %.2f of %7.1f painted\n",
                      threads, agents, visibleOnly ? "visible only" : "every step painted", c.rate, c.shown,
                      c.rate / c.unpainted, c.unpainted, c.rate / c.painted, c.painted);
          std::fflush(stdout);
        }
    }
    std::remove(state.c_str());
    return 0;
  }
  for (const bool visibleOnly : {false, true})
    for (const int agents : {1000, 20000}) {
      const XcbCase c = MeasureXcb(visibleOnly, agents, ms, state, &pointer);
      std::printf("%5d agents on xcb%s: %.1f steps/s, %.1f pictures/s shown; headless %.1f unpainted (%.2f), "
                  "%.1f painted (%.2f)\n",
                  agents, visibleOnly ? " (Nur sichtbare Bilder zeichnen)" : "", c.rate, c.shown, c.unpainted,
                  c.rate / c.unpainted, c.painted, c.rate / c.painted);
      std::printf("      per step:");
      double accounted = 0;
      for (int p = 0; p < WindowProfile::Parts; ++p) {
        std::printf(" %s %.3f ms,", WindowProfile::kNames[p], 1000.0 * c.profile.seconds[p] / c.steps);
        accounted += c.profile.seconds[p];
      }
      std::printf(" other %.3f ms\n", 1000.0 * (c.seconds - accounted) / c.steps);
      if (c.pictures > 0)
        std::printf("      picture thread: %.1f ms a picture, busy %.2f of the time\n",
                    1000.0 * c.paintingSeconds / c.pictures, c.paintingSeconds / c.seconds);
      if (const std::vector<double>& l = c.pauseLatencies; !l.empty())
        std::printf("      \"Pause\" taken after %.1f ms median, %.1f ms at most (%zu clicks)\n", l[l.size() / 2],
                    l.back(), l.size());
      std::fflush(stdout);
    }
  std::remove(state.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (!std::strcmp(argv[1], "--xcb") || !std::strcmp(argv[1], "--xcb-threads"))) {
    const int ms = (argc > 2 ? std::atoi(argv[2]) : 3) * 1000;
    return XcbMain(argc, argv, ms, !std::strcmp(argv[1], "--xcb-threads"));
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
