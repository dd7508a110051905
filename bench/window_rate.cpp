// Steps per second of the real window (offscreen, idle-driven, with painting)
// against the headless step on the same population, in one run; and of the
// window with and without its monitors.
//   QT_QPA_PLATFORM=offscreen build/bench/window_rate [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include <QDir>

#include "main_window.h"
#include "plate_window.h"
#include "plot_panel.h"

namespace {

double WindowRate(int agents, bool monitors, int ms) {
  mp::RandSeed = 0;
  PlateWindow w(nullptr, monitors);
  w.show();
  for (int i = 0; i < agents / 100; ++i) QTest::mouseClick(w.Button_Create, Qt::LeftButton);
  QTest::qWait(300);  // warm up
  const auto start = w.Plate().Stats().Steps;
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(ms);
  return static_cast<double>(w.Plate().Stats().Steps - start) * 1000.0 / static_cast<double>(clock.elapsed());
}

// The main window: its plot shown or hidden, recording a video or not.
double MainRate(int agents, bool plot, bool recording, int ms) {
  mp::RandSeed = 0;
  MainWindow w;
  w.show();
  w.Panel->setVisible(plot);
  for (int i = 0; i < agents / 100; ++i) QTest::mouseClick(w.Plate->Button_Create, Qt::LeftButton);
  if (recording) w.StartRecording(QDir::temp().filePath("moveplate_window_rate.mp4"));
  QTest::qWait(300);
  const auto start = w.Plate->Plate().Stats().Steps;
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(ms);
  const double rate = static_cast<double>(w.Plate->Plate().Stats().Steps - start) * 1000.0 /
                      static_cast<double>(clock.elapsed());
  if (recording) w.StopRecording();
  return rate;
}

double HeadlessRate(int agents, int ms) {
  mp::RandSeed = 0;
  mp::Plate plate;
  plate.Start();
  for (int i = 0; i < agents / 100; ++i) plate.CreatePoints();
  bool done = false;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) plate.IdleStep(done);
  const auto start = plate.Stats().Steps;
  clock.restart();
  while (clock.elapsed() < ms) plate.IdleStep(done);
  return static_cast<double>(plate.Stats().Steps - start) * 1000.0 / static_cast<double>(clock.elapsed());
}

}  // namespace

int main(int argc, char** argv) {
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
