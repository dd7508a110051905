// How the OpenMP runtime's threads wait and how much stack each gets. The GNU
// runtime reads both settings once, when it is loaded, before main.
//
// Waiting: spinning for long (the runtime's default) wins a few microseconds
// on an idle machine and loses whole time slices on a busy one, where the
// spinning thread holds a core the thread it waits for, or another program,
// needs.
//
// Stacks: the runtime gives each thread the system's default (8 MiB, the
// stack limit), and under an address-space limit those stacks, not the
// agents, would use it up. A step's passes need a few kilobytes of stack (they
// run with 64 KiB).
#pragma once

namespace mp {

// Iterations a waiting thread spins before it sleeps; measured with
// bench/busy_bench (a few microseconds).
inline constexpr const char* kSpinCount = "10000";
// Each helper thread's stack: 32 times what the passes were seen to need.
inline constexpr const char* kStackSize = "2M";

// Makes the threads spin briefly and then sleep, on stacks of kStackSize.
// Unless the user set them (OMP_WAIT_POLICY or GOMP_SPINCOUNT; OMP_STACKSIZE
// or GOMP_STACKSIZE), this sets the runtime's settings and starts the program
// again in place, with the same arguments. Call it first in main. Returns only
// when nothing needed doing or starting again failed, and then the program
// runs on with the runtime's defaults.
void SettleThreadRuntime(char** argv);

}  // namespace mp
