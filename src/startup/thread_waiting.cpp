#include "startup/thread_waiting.h"

#include <unistd.h>

#include <cstdlib>

namespace mp {

void WaitBrieflyThenSleep(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT")) return;
  if (setenv("GOMP_SPINCOUNT", kSpinCount, 1) != 0) return;
  execv("/proc/self/exe", argv);
  unsetenv("GOMP_SPINCOUNT");  // still this process: say what is in force
}

}  // namespace mp
