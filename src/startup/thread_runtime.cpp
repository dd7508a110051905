/*
 * Puts the OpenMP wait and stack settings into the environment and starts the program again, so
 * that the runtime finds them when it loads.
 */
#include "startup/thread_runtime.h"

#include <unistd.h>

#include <cstdlib>

namespace mp {

void SettleThreadRuntime(char** argv) {
  const bool wait = !std::getenv("OMP_WAIT_POLICY") && !std::getenv("GOMP_SPINCOUNT");
  const bool stack = !std::getenv("OMP_STACKSIZE") && !std::getenv("GOMP_STACKSIZE");
  // The restarted program finds both settings present and returns here, which ends the cycle.
  if (!wait && !stack) return;
  if (wait && setenv("GOMP_SPINCOUNT", kSpinCount, 1) != 0) return;
  if (stack && setenv("OMP_STACKSIZE", kStackSize, 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Still this process: say what is in force.
  if (wait) unsetenv("GOMP_SPINCOUNT");
  if (stack) unsetenv("OMP_STACKSIZE");
}

}  // namespace mp
