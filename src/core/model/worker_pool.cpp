#include "model/worker_pool.h"

#include "model/apart.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace mp::parallel {

std::size_t HelperStackBytes() {
  constexpr std::size_t kDefault = std::size_t{2} << 20;
  const char* text = std::getenv("OMP_STACKSIZE");
  if (!text) return kDefault;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text) return kDefault;
  while (*end == ' ') ++end;
  const char unit = *end ? static_cast<char>(std::toupper(static_cast<unsigned char>(*end))) : 'K';
  const int shift = unit == 'B' ? 0 : unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : -1;
  if (shift < 0 || n > (SIZE_MAX >> shift)) return kDefault;
  return std::max(static_cast<std::size_t>(n) << shift, static_cast<std::size_t>(PTHREAD_STACK_MIN));
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)

bool PoolBuilt() { return false; }

void RunChunks(int chunks, int, ChunkTask task, void* context) {
  for (int c = 0; c < chunks; ++c) task(context, c);
}

#else

namespace {

// Spins of a waiting thread before it yields: some tens of microseconds,
// about the gap between the passes of a step. How long it then yields
// before it sleeps: about the longest a painting pass keeps some threads waiting.
constexpr int kSpins = 4000;
constexpr auto kYielding = std::chrono::milliseconds(1);
// A yield that came back sooner found no one else to run.
constexpr auto kYieldAlone = std::chrono::microseconds(20);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Waits while waiting(word) holds: spins a while, then sleeps until the
// word changes, with `sleeping` set so that whoever changes it knows to
// wake this thread. The word as it was when waiting ended.
template <typename T, typename Waiting>
T SpinThenSleep(std::atomic<T>& word, std::atomic<bool>& sleeping, Waiting&& waiting) {
  T value = word.load(std::memory_order_acquire);
  std::chrono::steady_clock::time_point yieldingSince;
  for (int spins = 0; waiting(value); value = word.load(std::memory_order_acquire)) {
    if (++spins < kSpins) {
      Pause();
      continue;
    }
    // Then, while no one else wants its core, it yields for a while: a pass
    // whose chunks are uneven keeps the others waiting longer than the spin,
    // and on a virtual machine a sleeping thread takes tens of microseconds
    // to wake, one after the other at the start of the next pass. Once
    // another thread ran in its place the core is wanted: it sleeps, and is
    // woken ahead of that thread when its pass comes.
    if (spins == kSpins) yieldingSince = std::chrono::steady_clock::now();
    if (const auto before = std::chrono::steady_clock::now(); before - yieldingSince < kYielding) {
      sched_yield();
      if (std::chrono::steady_clock::now() - before < kYieldAlone) continue;
    }
    sleeping.store(true);
    if (word.load() == value) word.wait(value);
    sleeping.store(false);
    spins = 0;
  }
  return value;
}

// The claims of one stretch of a pass's chunks in one word, so that a helper
// that read it late can never claim a chunk of the next pass: the pass's
// number (32 bits), the end of the stretch and its next chunk (16 bits each).
std::uint64_t ClaimWord(std::uint32_t pass, int end, int next) {
  return std::uint64_t{pass} << 32 | static_cast<std::uint64_t>(end) << 16 | static_cast<std::uint64_t>(next);
}

// Threads of a pass, the caller among them: each has a stretch of its own.
constexpr int kMostParticipants = 1024;

struct alignas(64) Helper {
  std::atomic<std::uint32_t> pass{0};  // the last pass it was called to
  std::atomic<bool> sleeping{false};
};

struct Pool {
  std::atomic<bool> held{false};  // a pass is under way
  std::vector<std::unique_ptr<Helper>> helpers;
  std::uint32_t passes = 0;
  // A stretch of the chunks for each thread of the pass, in order: thread k
  // claims from its own first, so that a list's part stays with the thread
  // (and in its core's cache) from pass to pass, then from the others'.
  Apart<std::atomic<std::uint64_t>> stretches[kMostParticipants];
  std::atomic<int> participants{1};
  std::atomic<ChunkTask> task{nullptr};
  std::atomic<void*> context{nullptr};
  alignas(64) std::atomic<int> done{0};
  std::atomic<int> chunks{0};
  std::atomic<bool> callerSleeping{false};
};

Pool& ThePool() {
  static Pool* const pool = new Pool;  // helpers outlive every static: never destroyed
  return *pool;
}

thread_local bool inPass = false;

// Claims and runs chunks of pass `pass`, from the stretch of participant
// `self` first, until none is left; returns at once when the pass is over or
// another one began.
void Work(Pool& pool, std::uint32_t pass, int self) {
  const int participants = pool.participants.load(std::memory_order_relaxed);
  for (int k = 0; k < participants; ++k) {
    std::atomic<std::uint64_t>& stretch = pool.stretches[(self + k) % participants].value;
    const auto current = [&stretch] { return stretch.load(std::memory_order_acquire); };
    for (std::uint64_t word = current();; word = current()) {
      if (static_cast<std::uint32_t>(word >> 32) != pass) return;
      const int chunk = static_cast<int>(word & 0xFFFF);
      if (chunk >= static_cast<int>(word >> 16 & 0xFFFF)) break;  // this stretch is taken
      if (!stretch.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel)) continue;  // claimed by another
      pool.task.load(std::memory_order_relaxed)(pool.context.load(std::memory_order_relaxed), chunk);
      if (pool.done.fetch_add(1, std::memory_order_acq_rel) + 1 == pool.chunks.load(std::memory_order_relaxed) &&
          pool.callerSleeping.load())
        pool.done.notify_one();
    }
  }
}

struct HelperStart {
  Helper* self;
  int index;  // its participant number, the caller being 0
};

void* HelperLoop(void* argument) {
  const HelperStart start = *static_cast<HelperStart*>(argument);
  delete static_cast<HelperStart*>(argument);
  Helper& self = *start.self;
  Pool& pool = ThePool();
  inPass = true;  // a helper's tasks never start passes of their own
  for (std::uint32_t seen = 0;;) {
    seen = SpinThenSleep(self.pass, self.sleeping, [seen](std::uint32_t pass) { return pass == seen; });
    Work(pool, seen, start.index);
  }
  return nullptr;
}

// Starts helpers until there are `wanted`; the count there is.
int GrowTo(Pool& pool, int wanted) {
  while (static_cast<int>(pool.helpers.size()) < wanted) {
    auto helper = std::make_unique<Helper>();
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) break;
    pthread_attr_setstacksize(&attr, HelperStackBytes());
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    auto* start = new HelperStart{helper.get(), static_cast<int>(pool.helpers.size()) + 1};
    const int error = pthread_create(&thread, &attr, HelperLoop, start);
    pthread_attr_destroy(&attr);
    if (error != 0) {
      delete start;
      break;
    }
    pool.helpers.push_back(std::move(helper));
  }
  return static_cast<int>(pool.helpers.size());
}

}  // namespace

bool PoolBuilt() { return true; }

void RunChunks(int chunks, int helpers, ChunkTask task, void* context) {
  Pool& pool = ThePool();
  helpers = std::min(helpers, chunks - 1);
  if (helpers <= 0 || inPass || pool.held.exchange(true, std::memory_order_acquire)) {
    for (int c = 0; c < chunks; ++c) task(context, c);
    return;
  }
  struct Release {
    Pool& pool;
    ~Release() {
      inPass = false;
      pool.held.store(false, std::memory_order_release);
    }
  } release{pool};
  inPass = true;
  helpers = std::min({helpers, kMostParticipants - 1, GrowTo(pool, helpers)});
  const std::uint32_t pass = ++pool.passes;
  const int participants = helpers + 1;
  pool.task.store(task, std::memory_order_relaxed);
  pool.context.store(context, std::memory_order_relaxed);
  pool.done.store(0, std::memory_order_relaxed);
  pool.chunks.store(chunks, std::memory_order_relaxed);
  pool.participants.store(participants, std::memory_order_relaxed);
  for (int k = 0; k < participants; ++k)
    pool.stretches[k].value.store(ClaimWord(pass, (k + 1) * chunks / participants, k * chunks / participants),
                                  std::memory_order_release);
  for (int k = 0; k < helpers; ++k) {
    Helper& helper = *pool.helpers[static_cast<std::size_t>(k)];
    helper.pass.store(pass);
    if (helper.sleeping.load()) helper.pass.notify_one();
  }
  Work(pool, pass, 0);
  // Only chunks someone claimed are left to finish.
  SpinThenSleep(pool.done, pool.callerSleeping, [chunks](int done) { return done < chunks; });
}

#endif

}  // namespace mp::parallel
