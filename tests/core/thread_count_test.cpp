// The thread count: a cgroup's quota in cores, and a count told to one thread
// that no other thread takes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "model/thread_count.h"

namespace mp {
namespace {

TEST(ThreadCount, QuotaInCores) {
  struct Case {
    const char* cpuMax;
    int cores;
  };
  for (const Case& c : {Case{"max 100000", 0}, Case{"200000 100000", 2}, Case{"150000 100000", 2},
                        Case{"50000 100000", 1}, Case{"100000 100000", 1}, Case{"", 0}, Case{"max", 0},
                        Case{"-1 100000", 0}, Case{"100000 0", 0}, Case{"12x 100000", 0},
                        Case{"99999999999999 1", 1 << 20}})
    EXPECT_EQ(CoresOfQuota(c.cpuMax), c.cores) << '"' << c.cpuMax << '"';
}

TEST(ThreadCount, ACountIsThisThreadsOwn) {
  EXPECT_GE(UsableCores(), 1);
  EXPECT_GE(DefaultThreads(), 1);
  EXPECT_LE(DefaultThreads(), MostThreads());
  Reason lowered, why;
  ASSERT_TRUE(UseThreads(2, lowered, why)) << why.English();
  EXPECT_EQ(ThreadsInUse(), 2);
  int other = 0;
  std::thread([&other] { other = ThreadsInUse(); }).join();
  EXPECT_EQ(other, DefaultThreads());
  UseOneThread();
  EXPECT_EQ(ThreadsInUse(), 1);
  UseDefaultThreads();
  EXPECT_EQ(ThreadsInUse(), DefaultThreads());

  ASSERT_TRUE(UseThreads(MostThreads() + 1, lowered, why));
  EXPECT_EQ(lowered.code, ReasonCode::ThreadsLowered);
  EXPECT_EQ(ThreadsInUse(), MostThreads());
  UseDefaultThreads();
}

// A core held beside the passes (the window's painter) takes a thread from
// every thread's count where the passes would take every core, at most a
// quarter of them, and comes back when let go; the work's own bound holds
// beside it. On two or three cores nothing is taken.
TEST(ThreadCount, CoresHeldBesideAndTheWorksBoundTakeFromTheCount) {
  Reason lowered, why;
  const int all = std::max(4, UsableCores());  // every core, and four at least: within four a core
  ASSERT_TRUE(UseThreads(all, lowered, why)) << why.English();
  HoldCoreBeside();
  EXPECT_EQ(ThreadsInUse(), all - 1);
  int elsewhere = 0;
  std::thread([&] {
    ASSERT_TRUE(UseThreads(all, lowered, why));
    elsewhere = ThreadsInUse();
  }).join();
  EXPECT_EQ(elsewhere, all - 1);
  HoldCoreBeside();
  HoldCoreBeside();
  EXPECT_EQ(ThreadsInUse(), all - std::min(3, all / 4));
  {
    const WorkThreads worth(2);
    EXPECT_EQ(ThreadsInUse(), 2);
  }
  ASSERT_TRUE(UseThreads(3, lowered, why));
  EXPECT_EQ(ThreadsInUse(), 3);
  if (UsableCores() > 4) {
    ASSERT_TRUE(UseThreads(4, lowered, why));  // fewer than the cores: one is free for the painter
    EXPECT_EQ(ThreadsInUse(), 4);
  }
  for (int k = 0; k < 3; ++k) LetGoCoreBeside();
  ASSERT_TRUE(UseThreads(all, lowered, why));
  EXPECT_EQ(ThreadsInUse(), all);
  {
    const WorkThreads worth(2);
    EXPECT_EQ(ThreadsInUse(), 2);
  }
  UseDefaultThreads();
}

}  // namespace
}  // namespace mp
