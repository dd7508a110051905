/*
 * Times real clicks sent by a helper thread while the calling thread runs the Qt event loop, where
 * the button's pressed signal closes each measurement. Both sides share one atomic send time, and
 * a round that times out ends the run with the samples taken so far.
 */
#include "pause_latency.h"

#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "main_window.h"
#include "../tests/ui/window_parts.h"
#include "plate_window.h"
#include "x_session.h"

namespace {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::vector<double> PauseLatencies(MainWindow& w, FakePointer& pointer, int clicks) {
  QPushButton* pause = PlateOf(w)->Controls().pauseButton;
  const QPoint at = pause->mapToGlobal(pause->rect().center());
  // Zero means no click is pending; the handler swaps it back to zero, so a second press adds no
  // sample.
  std::atomic<std::int64_t> sentNs{0};
  std::vector<double> latencies;
  const auto connection = QObject::connect(pause, &QPushButton::pressed, [&] {
    if (sentNs.load() != 0) latencies.push_back(static_cast<double>(NowNs() - sentNs.exchange(0)) / 1e6);
  });
  std::mt19937 gen(1);
  for (int k = 0; k < clicks; ++k) {
    const int delayMs = 5 + static_cast<int>(gen() % 60);
    std::thread sender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      sentNs = NowNs();
      pointer.Click(at.x(), at.y());
    });
    const bool arrived = QTest::qWaitFor([&] { return latencies.size() > static_cast<std::size_t>(k); }, 5000);
    // Joined even after a timeout: the thread holds references to locals, and destroying a
    // joinable thread terminates the program.
    sender.join();
    if (!arrived) break;
    QTest::qWait(20);
    if (PlateOf(w)->Plate().Paused()) PlateOf(w)->Plate().TogglePause();  // running again, as a second click would
    PlateOf(w)->Sync();
    QTest::qWait(50);
  }
  QObject::disconnect(connection);
  return latencies;
}
