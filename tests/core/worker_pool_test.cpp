// The pool that passes share their work with: every item of a pass runs once
// whoever takes it, passes from two threads at once and passes started inside
// a pass all finish, and an item's exception reaches the caller after the
// other items have run.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "model/parallel_for.h"
#include "test_support.h"

namespace mp {
namespace {

// Many short passes of every kind and size, as a step makes them: each item
// is counted once, and no pass returns before its items are done.
void ManyPasses(int rounds) {
  std::vector<std::atomic<int>> seen(5000);
  for (int round = 0; round < rounds; ++round) {
    const int n = 1 + round * 37 % 5000;
    for (auto& s : std::span(seen).first(static_cast<std::size_t>(n))) s.store(0);
    switch (round % 3) {
      case 0: parallel::For(n, true, [&](int i) { seen[static_cast<std::size_t>(i)].fetch_add(1); }); break;
      case 1: parallel::ForDynamic(n, 7, true, [&](int i) { seen[static_cast<std::size_t>(i)].fetch_add(1); }); break;
      default: parallel::ForParts(n % 40 + 1, true, [&](int p) { seen[static_cast<std::size_t>(p)].fetch_add(1); });
    }
    const int items = round % 3 == 2 ? n % 40 + 1 : n;
    for (int i = 0; i < items; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)].load(), 1) << "round " << round << " item " << i;
  }
}

TEST(WorkerPool, EveryItemOnceFromOneThreadOrTwo) {
  for (const int threads : {2, 3, 8}) {
    test::ThreadCount use(threads);
    ManyPasses(300);
    std::thread other([threads] {
      test::ThreadCount alsoHere(threads);
      ManyPasses(300);
    });
    ManyPasses(300);
    other.join();
  }
}

TEST(WorkerPool, APassWithinAPassRunsOnItsThread) {
  test::ThreadCount use(4);
  std::atomic<int> inner{0};
  parallel::For(64, true, [&](int) { parallel::For(10, true, [&](int) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 640);
}

TEST(WorkerPool, AnExceptionReachesTheCallerAfterEveryOtherItem) {
  test::ThreadCount use(4);
  std::atomic<int> ran{0};
  EXPECT_THROW(parallel::For(1000, true,
                             [&](int i) {
                               ran.fetch_add(1);
                               if (i % 100 == 3) throw std::runtime_error("item");
                             }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 1000);
}

}  // namespace
}  // namespace mp
