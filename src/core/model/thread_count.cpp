#include "model/thread_count.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace mp {

namespace {

int Cores() { return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))); }

// Starts threads - 1 helpers (the caller is the first) and waits for them:
// if the system has room for them now, the runtime's pool will fit too.
bool CanStart(int threads, Reason& why) {
  std::vector<std::thread> started;
  try {
    for (int k = 1; k < threads; ++k) started.emplace_back([] {});
  } catch (const std::system_error& e) {
    why = Reason::FromErrno(e.code().value()).Within(ReasonCode::ThreadsCannotStart, {std::to_string(threads)});
  }
  for (std::thread& t : started) t.join();
  return why.Empty();
}

}  // namespace

int MostThreads() { return kThreadsPerCore * Cores(); }

int DefaultThreads() {
#ifdef _OPENMP
  return omp_get_max_threads();
#else
  return 1;
#endif
}

bool UseThreads(int asked, Reason& lowered, Reason& why) {
  // The runtime keeps the threads it started: a count already tried needs no
  // new try (front ends set their count before every command).
  static std::atomic<int> tried{1};
  lowered = Reason();
  int threads = std::max(1, asked);
  if (threads > MostThreads()) {
    lowered = Reason(ReasonCode::ThreadsLowered,
                     {std::to_string(asked), std::to_string(MostThreads()), std::to_string(Cores())});
    threads = MostThreads();
  }
  if (threads > tried.load()) {
    if (!CanStart(threads, why)) return false;
    int known = tried.load();
    while (known < threads && !tried.compare_exchange_weak(known, threads)) {
    }
  }
#ifdef _OPENMP
  omp_set_num_threads(threads);
#endif
  return true;
}

}  // namespace mp
