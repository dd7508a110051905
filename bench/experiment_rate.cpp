// The window's experiment against `moveplate-script sweep` with the same
// plan and runs at once: seconds for the whole experiment, alternating the
// two, quiet and with a CPU-bound process per core beside them; and, while
// an experiment runs, how long a real click on "Pause" waits (the window on
// the xcb platform of a private Xvfb).
//   build/bench/experiment_rate [ROUNDS]
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "competing_load.h"
#include "experiment_menu.h"
#include "experiment_window.h"
#include "main_window.h"
#include "../tests/ui/window_parts.h"
#include "pause_latency.h"
#include "plate_window.h"
#include "x_session.h"

namespace {

// 1,000 agents, the given seeds, 400 steps each with a row every 50.
std::string WritePlan(const std::string& folder, int seeds) {
  const std::string path = folder + "/bench.mpplan";
  std::ofstream out(path);
  out << "moveplate-plan 1\nseeds 1.." << seeds << "\nsteps 400\nevery 50\nscenario:\n";
  for (int k = 0; k < 10; ++k) out << "create-pts\n";
  return path;
}

double RunnerSeconds(const std::string& plan, int jobs, const std::string& csv) {
  QElapsedTimer clock;
  clock.start();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(MOVEPLATE_SCRIPT, MOVEPLATE_SCRIPT, "sweep", "--plan", plan.c_str(), "--jobs", std::to_string(jobs).c_str(),
          "--csv", csv.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? clock.nsecsElapsed() * 1e-9 : -1;
}

double WindowSeconds(MainWindow& w, const std::string& plan, int jobs, std::string& csv) {
  mp::ExperimentPlan p;
  mp::Reason why;
  if (!mp::ReadPlan(plan, p, why)) return -1;
  p.jobs = jobs;
  QString problem;
  ExperimentWindow* e = w.findChild<ExperimentMenu*>()->Window();
  QElapsedTimer clock;
  clock.start();
  if (!e->Start(p, problem)) return -1;
  if (!QTest::qWaitFor([&] { return !e->Running(); }, 600000)) return -1;
  const double seconds = clock.nsecsElapsed() * 1e-9;
  csv = e->Results().Csv();
  return seconds;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  XvfbServer server;
  if (server.Display().empty()) {
    std::printf("Xvfb could not start\n");
    return 1;
  }
  server.UseForQt();
  QApplication app(argc, argv);
  FakePointer pointer(server.Display());
  const std::string folder = QDir::tempPath().toStdString();
  const int jobs = mp::test::CompetingLoad::Cores();
  const std::string plan = WritePlan(folder, 4 * jobs), csv = folder + "/bench.csv";
  MainWindow w;
  w.move(0, 0);
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return 1;
  std::printf("plan: 1,000 agents, %d seeds x 400 steps, %d runs at once\n", 4 * jobs, jobs);
  // The window's own plate paused, then empty and stepping at Tempo max with
  // every step painted (the default), which takes its share of the cores.
  for (const bool plateRuns : {false, true})
    for (const bool busy : {false, true}) {
      if (PlateOf(w)->Plate().Paused() == plateRuns) PlateOf(w)->Plate().TogglePause();
      PlateOf(w)->Sync();
      if (plateRuns) PlateOf(w)->IdleStep();  // wakes the idle loop
      std::unique_ptr<mp::test::CompetingLoad> load;
      if (busy) load = std::make_unique<mp::test::CompetingLoad>(jobs);
      for (int r = 0; r < rounds; ++r) {
        std::string rows;
        const double runner = RunnerSeconds(plan, jobs, csv);
        const double window = WindowSeconds(w, plan, jobs, rows);
        std::printf("plate %s, %s, round %d: runner %.2f s, window %.2f s (%.3f of the runner's time)%s\n",
                    plateRuns ? "running" : "paused", busy ? "busy" : "quiet", r + 1, runner, window, window / runner,
                    rows == ReadAll(csv) ? "" : "  ROWS DIFFER");
        std::fflush(stdout);
      }
    }
  // Pause while a longer experiment runs.
  mp::ExperimentPlan p;
  mp::Reason why;
  const std::string longPlan = WritePlan(folder, 40 * jobs);
  mp::ReadPlan(longPlan, p, why);
  QString problem;
  w.findChild<ExperimentMenu*>()->Window()->Start(p, problem);
  w.raise();
  w.activateWindow();
  QTest::qWait(300);
  std::vector<double> l = PauseLatencies(w, pointer, 20);
  const bool stillRunning = w.findChild<ExperimentMenu*>()->Window()->Running();
  w.findChild<ExperimentMenu*>()->Window()->Cancel();
  std::sort(l.begin(), l.end());
  if (!l.empty())
    std::printf("while an experiment runs%s: \"Pause\" taken after %.1f ms median, %.1f ms at most (%zu clicks)\n",
                stillRunning ? "" : " (it ended before the last click)", l[l.size() / 2], l.back(), l.size());
  return 0;
}
