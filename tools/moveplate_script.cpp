// moveplate-script: runs a scenario on a headless plate and prints its trace;
// `moveplate-script sweep` runs a scenario for many settings and seeds.
//
// Exit status: 0 the whole scenario ran and its trace was written; 1 a file or
// the trace could not be written, a state could not be loaded, or memory ran
// out, or the threads asked for cannot start (the trace up to there is
// written); 2 bad usage, or a scenario that
// cannot be read or parsed (nothing ran); 128 + N stopped by signal N
// (SIGINT, SIGTERM) after the step under way.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <climits>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "model/thread_count.h"
#include "plate/plate.h"
#include "script/parse.h"
#include "script/printable.h"
#include "script/scenario_run.h"
#include "script/script_input.h"
#include "sweep_workers.h"
#include "trace_output.h"

#ifndef MOVEPLATE_VERSION
#define MOVEPLATE_VERSION "unknown"
#endif

namespace {

volatile std::sig_atomic_t stopSignal = 0;

// Stopping waits for the step under way; a program blocked on something
// else (a pipe nobody reads) would never get there, so it ends anyway
// after a grace.
constexpr unsigned kStopGraceSeconds = 5;

extern "C" void AskToStop(int signal) {
  if (stopSignal == 0) ::alarm(kStopGraceSeconds);
  stopSignal = signal;
}

extern "C" void StopNow(int) {
  static const char message[] = "moveplate-script: stopped while waiting\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
  ::_exit(128 + (stopSignal != 0 ? stopSignal : SIGTERM));
}

void Say(const std::string& message) { std::cerr << "moveplate-script: " << message << std::endl; }

int TraceLost(int error) {
  Say(std::string("cannot write the trace: ") + std::strerror(error));
  return 1;
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = AskToStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = StopNow;
  sigaction(SIGALRM, &action, nullptr);
  // Past a file-size limit a write should fail with a reason, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);
}

struct Options {
  bool reference = false;
  bool check = false;
  std::optional<std::int64_t> seed;
  int threads = 0;
  std::string path;
};

// Reads and parses the scenario; on failure says why and gives false.
bool ReadScenario(const std::string& path, mp::ParseResult& parsed) {
  std::string text;
  mp::Reason why;
  if (!mp::ReadScenarioFile(path, text, why, [] { return stopSignal != 0; })) {
    Say(mp::Printable(path) + ": " + why.English());
    return false;
  }
  parsed = mp::ParseScenario(text);
  mp::LoadBesideScenario(parsed.commands, path);
  if (!parsed.ok()) {
    Say(parsed.error.English());
    return false;
  }
  // Clamping stays what it is; it is said once, beside the trace, not in it.
  if (const std::string notice = mp::ClampedNotice(parsed.commands); !notice.empty()) Say(notice);
  return true;
}

// The usage lines with the subcommand first, as the commands are typed.
class Usage : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string) const override {
    if (app->get_parent())
      return "Usage: moveplate-script sweep [OPTIONS] (SCENARIO | --plan FILE)\n";
    return "Usage: moveplate-script [OPTIONS] SCENARIO\n"
           "       moveplate-script sweep [OPTIONS] (SCENARIO | --plan FILE)   (moveplate-script sweep --help)\n";
  }
};

std::string HelpFooter() {
  return "\nSCENARIO is a file of commands, one a line ('#' starts a comment), or - for standard input:\n" +
         mp::CommandSynopsis() +
         "\nExit status:\n"
         "  0         the whole scenario ran and its trace was written\n"
         "  1         a file could not be written or loaded, threads could not start, memory ran out,\n"
         "            or the trace could not be written (standard error says which)\n"
         "  2         bad usage or options, a scenario that cannot be read, a malformed line: nothing ran\n"
         "  130, 143  stopped by SIGINT or SIGTERM after the step under way\n"
         "\nExample:\n"
         "  printf 'create-pts\\nstep 100\\nstats\\n' | moveplate-script -\n"
         "  moveplate-script sweep --vary dist-gelb=10:90:20 --seeds 1..5 --steps 500 --csv out.csv s.mps\n"
         "\nMore: man moveplate-script; experiment plans: docs/plan.md\n";
}

int RunOne(const Options& options) {
  CatchStopSignals();
  if (options.threads > 0) {  // asked for: it starts, or nothing runs
    mp::Reason lowered, why;
    if (!mp::UseThreads(options.threads, lowered, why)) {
      Say(why.English());
      return 1;
    }
    if (!lowered.Empty()) Say(lowered.English());
  } else if (const mp::Reason notice = mp::DefaultThreadsNotice(); !notice.Empty()) {
    Say(notice.English());  // the default, lowered to what starts: the run goes on
  }
  mp::TraceOutput traceBuffer(STDOUT_FILENO);
  std::ostream trace(&traceBuffer);
  try {
    mp::ParseResult parsed;
    if (!ReadScenario(options.path, parsed)) return stopSignal != 0 ? 128 + stopSignal : 2;
    if (options.check) return 0;  // read and parsed: nothing runs
    // --seed N is `seed N` before the first line.
    if (options.seed)
      parsed.commands.insert(parsed.commands.begin(), mp::Command::SeedTo(static_cast<std::uint32_t>(*options.seed)));
    mp::Plate plate(mp::Plate::Headless);  // a picture is painted when a command reads it
    plate.UseReference(options.reference);
    mp::Reason problem;
    const mp::RunEnd end = mp::RunScenario(parsed.commands, plate, trace, problem, [] { return stopSignal != 0; });
    trace.flush();
    if (traceBuffer.Error()) return TraceLost(traceBuffer.Error());
    switch (end) {
      case mp::RunEnd::Finished: return 0;
      case mp::RunEnd::TraceFailed: return TraceLost(traceBuffer.Error());
      case mp::RunEnd::Stopped:
        Say(std::string("stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
        return 128 + stopSignal;
      case mp::RunEnd::FileFailed:
      case mp::RunEnd::OutOfMemory: Say(problem.English()); return 1;
    }
  } catch (const std::bad_alloc&) {
    trace.flush();
    Say("memory ran out before the scenario could run");
    return traceBuffer.Error() ? TraceLost(traceBuffer.Error()) : 1;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Files opened later must not land on a closed standard descriptor: the
  // trace (or messages) would go into them.
  if (::fcntl(STDERR_FILENO, F_GETFD) < 0) ::open("/dev/null", O_WRONLY);
  if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) return TraceLost(EBADF);

  CLI::App app("Runs a MovePlate scenario on a headless plate and prints its trace.", "moveplate-script");
  app.set_version_flag("--version", "moveplate-script " MOVEPLATE_VERSION);
  Options options;
  app.add_flag("--reference", options.reference, "scan every pair and draw every bond line in list order");
  app.add_flag("--check", options.check, "read and parse the scenario, run nothing: status 0, or 2 and why");
  app.add_option("--seed", options.seed, "the generator's start, as 'seed N' before the first line")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{UINT32_MAX}));
  app.add_option("--threads", options.threads,
                 "threads for one run (default: OMP_NUM_THREADS, or one per core this process may use, as many as "
                 "start; at most " +
                     std::to_string(mp::kThreadsPerCore) + " per core)")
      ->check(CLI::Range(1, INT_MAX));
  app.add_option("SCENARIO", options.path, "scenario file, or - for standard input");
  app.formatter(std::make_shared<Usage>());  // before the subcommand, which takes it over
  app.footer(HelpFooter());
  mp::SweepOptions sweep;
  CLI::App* sweepCommand = mp::AddSweepCommand(app, sweep);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
    if (!sweepCommand->parsed() && options.path.empty()) throw CLI::RequiredError("SCENARIO");
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help, --version
      app.exit(e, std::cout, std::cerr);
      return 0;
    }
    Say(e.what());
    std::cerr << "Run with --help for more information.\n";
    return 2;
  }
  if (sweepCommand->parsed()) {
    CatchStopSignals();
    return mp::RunSweep(sweep, &stopSignal);
  }
  return RunOne(options);
}
