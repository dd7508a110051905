// moveplate-script: runs a scenario on a headless plate and prints its trace.
//
// Exit status: 0 the whole scenario ran and its trace was written; 1 a file or
// the trace could not be written, or memory ran out (the trace up to there is
// written); 2 bad usage, or a scenario that cannot be read or parsed (nothing
// ran); 128 + N stopped by signal N (SIGINT, SIGTERM) after the step under way.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "plate/plate.h"
#include "printable.h"
#include "scenario.h"
#include "script_input.h"
#include "trace_output.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void AskToStop(int signal) { stopSignal = signal; }

void Say(const std::string& message) { std::cerr << "moveplate-script: " << message << std::endl; }

int Usage() {
  Say("usage: moveplate-script [--reference] SCENARIO_FILE|-");
  return 2;
}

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
  // Past a file-size limit a write should fail with a reason, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  // Files opened later must not land on a closed standard descriptor: the
  // trace (or messages) would go into them.
  if (::fcntl(STDERR_FILENO, F_GETFD) < 0) ::open("/dev/null", O_WRONLY);
  if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) return TraceLost(EBADF);

  bool reference = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--reference") reference = true;
    else if (path.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) path = arg;
    else return Usage();
  }
  if (path.empty()) return Usage();
  CatchStopSignals();

  mp::TraceOutput traceBuffer(STDOUT_FILENO);
  std::ostream trace(&traceBuffer);
  try {
    std::string text, why;
    if (!mp::ReadScenarioFile(path, text, why)) {
      Say(mp::Printable(path) + ": " + why);
      return 2;
    }
    mp::ParseResult parsed = mp::ParseScenario(text);
    if (!parsed.ok()) {
      Say(parsed.error);
      return 2;
    }
    text = {};

    mp::Plate plate;
    plate.UseReference(reference);
    plate.Start();
    std::string problem;
    const mp::RunEnd end = mp::RunScenario(parsed.commands, plate, trace, problem, &stopSignal);
    trace.flush();
    if (traceBuffer.Error()) return TraceLost(traceBuffer.Error());
    switch (end) {
      case mp::RunEnd::Finished: return 0;
      case mp::RunEnd::TraceFailed: return TraceLost(traceBuffer.Error());
      case mp::RunEnd::Stopped:
        Say(std::string("stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
        return 128 + stopSignal;
      case mp::RunEnd::FileFailed:
      case mp::RunEnd::OutOfMemory: Say(problem); return 1;
    }
  } catch (const std::bad_alloc&) {
    trace.flush();
    Say("memory ran out before the scenario could run");
    return traceBuffer.Error() ? TraceLost(traceBuffer.Error()) : 1;
  }
  return 1;
}
