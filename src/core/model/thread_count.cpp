#include "model/thread_count.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/worker_pool.h"

namespace mp {

namespace {

int OnlineCores() { return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))); }

int AffinityCores() {
#ifdef __linux__
  // Masks grow with the machine: a fixed cpu_set_t holds only 1,024 CPUs.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (!set) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    const bool got = ::sched_getaffinity(0, size, set) == 0;
    const int count = got ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got) return std::max(1, count);
    if (errno != EINVAL) break;
  }
#endif
  return OnlineCores();
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The tightest quota on this process's cgroup (version 2) and those above it.
int QuotaCores() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line, path;
  while (std::getline(groups, line))
    if (line.rfind("0::", 0) == 0) path = line.substr(3);
  if (path.empty() || path.find("..") != std::string::npos) return 0;
  int least = 0;
  for (;;) {
    const int cores = CoresOfQuota(ReadLine("/sys/fs/cgroup" + (path == "/" ? "" : path) + "/cpu.max"));
    if (cores > 0 && (least == 0 || cores < least)) least = cores;
    if (path == "/" || path.empty()) break;
    const std::size_t slash = path.rfind('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return least;
}

// Starts up to `helpers` threads (the caller is one more) with the pool's
// stack and waits for them: the count that started side by side is the count
// the pool has room for now. error holds why the next one did not.
int HelpersThatStart(int helpers, int& error) {
  error = 0;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return 0;
  pthread_attr_setstacksize(&attr, parallel::HelperStackBytes());
  std::vector<pthread_t> started;
  started.reserve(static_cast<std::size_t>(std::max(0, helpers)));
  for (int k = 0; k < helpers; ++k) {
    pthread_t thread;
    // A helper that has returned keeps its stack until joined.
    error = pthread_create(&thread, &attr, [](void*) -> void* { return nullptr; }, nullptr);
    if (error != 0) break;
    started.push_back(thread);
  }
  pthread_attr_destroy(&attr);
  for (pthread_t thread : started) pthread_join(thread, nullptr);
  return static_cast<int>(started.size());
}

// The threads the system has shown it can run: a count already tried needs
// no new try (front ends set their count before every command).
std::atomic<int> tried{1};

void Tried(int threads) {
  int known = tried.load();
  while (known < threads && !tried.compare_exchange_weak(known, threads)) {
  }
}

// OMP_NUM_THREADS's first count, or 0 when it is unset or no count.
int AskedByEnvironment() {
  const char* text = std::getenv("OMP_NUM_THREADS");
  if (!text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return end != text && n > 0 ? static_cast<int>(std::min<long>(n, 1L << 30)) : 0;
}

struct Settled {
  int threads = 1;
  Reason notice;
};

const Settled& SettledDefault() {
  static const Settled settled = [] {
    Settled s;
    if (!parallel::PoolBuilt()) return s;
    const int asked = AskedByEnvironment();
    int wanted = asked > 0 ? asked : UsableCores();
    if (wanted > MostThreads()) {
      s.notice = Reason(ReasonCode::ThreadsLowered,
                        {std::to_string(wanted), std::to_string(MostThreads()), std::to_string(UsableCores())});
      wanted = MostThreads();
    }
    int error = 0;
    s.threads = 1 + HelpersThatStart(wanted - 1, error);
    if (s.threads < wanted)
      s.notice = Reason::FromErrno(error).Within(ReasonCode::ThreadsFellBack,
                                                 {std::to_string(wanted), std::to_string(s.threads)});
    Tried(s.threads);
    return s;
  }();
  return settled;
}

// The count this thread was told, 0 for the default.
thread_local int told = 0;

void Tell(int threads) { told = threads; }

}  // namespace

int CoresOfQuota(const std::string& cpuMax) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
  char* end = nullptr;
  const long long q = std::strtoll(quota.c_str(), &end, 10);
  if (*end != '\0' || q <= 0) return 0;
  return static_cast<int>(std::min<long long>((q + period - 1) / period, 1 << 20));
}

int UsableCores() {
  static const int cores = [] {
    const int quota = QuotaCores();
    const int affinity = AffinityCores();
    return quota > 0 ? std::min(quota, affinity) : affinity;
  }();
  return cores;
}

int MostThreads() { return kThreadsPerCore * UsableCores(); }

int DefaultThreads() { return SettledDefault().threads; }

Reason DefaultThreadsNotice() { return SettledDefault().notice; }

namespace {
thread_local int worth = 0;  // 0: no bound from the work
std::atomic<int> coresHeld{0};  // by threads beside the passes
}  // namespace

int ThreadsInUse() {
  int allowed = told > 0 ? told : DefaultThreads();
  // At most a quarter of the threads go to the cores held beside them. Every
  // pass asks: the count held, mostly none, is read first.
  if (const int held = coresHeld.load(std::memory_order_relaxed); held > 0 && allowed >= 4 && allowed >= UsableCores())
    allowed -= std::min(held, allowed / 4);
  return worth > 0 && worth < allowed ? worth : allowed;
}

void HoldCoreBeside() { coresHeld.fetch_add(1, std::memory_order_relaxed); }
void LetGoCoreBeside() { coresHeld.fetch_sub(1, std::memory_order_relaxed); }

WorkThreads::WorkThreads(int threads) : before_(worth) { worth = threads > 0 ? threads : 1; }
WorkThreads::~WorkThreads() { worth = before_; }

bool UseThreads(int asked, Reason& lowered, Reason& why) {
  lowered = Reason();
  int threads = std::max(1, asked);
  if (threads > 1 && !parallel::PoolBuilt()) {
    why = Reason(ReasonCode::ThreadsNotBuilt, {std::to_string(threads)});
    return false;
  }
  if (threads > MostThreads()) {
    lowered = Reason(ReasonCode::ThreadsLowered,
                     {std::to_string(asked), std::to_string(MostThreads()), std::to_string(UsableCores())});
    threads = MostThreads();
  }
  if (threads > tried.load()) {
    int error = 0;
    if (HelpersThatStart(threads - 1, error) < threads - 1) {
      why = Reason::FromErrno(error).Within(ReasonCode::ThreadsCannotStart, {std::to_string(threads)});
      return false;
    }
    Tried(threads);
  }
  Tell(threads);
  return true;
}

void UseDefaultThreads() { Tell(0); }

void UseOneThread() { Tell(1); }

}  // namespace mp
