// How the threads wait for each other between passes. Spinning for long
// (the OpenMP runtime's default) wins a few microseconds on an idle machine
// and loses whole time slices on a busy one, where the spinning thread holds
// a core the thread it waits for, or another program, needs.
#pragma once

namespace mp {

// Iterations a waiting thread spins before it sleeps; measured with
// bench/busy_bench (a few microseconds).
inline constexpr const char* kSpinCount = "10000";

// Makes the threads spin briefly and then sleep. The GNU runtime reads its
// setting once, when it is loaded, before main: so unless the user set one
// (OMP_WAIT_POLICY, GOMP_SPINCOUNT), this sets it and starts the program again
// in place, with the same arguments. Call it first in main. Returns only when
// nothing needed doing or starting again failed, and then the program runs on
// with the runtime's defaults.
void WaitBrieflyThenSleep(char** argv);

}  // namespace mp
