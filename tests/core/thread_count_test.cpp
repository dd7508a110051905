// The thread count: a cgroup's quota in cores, and a count told to one thread
// that no other thread takes over.
#include <gtest/gtest.h>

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

// Threads left to other work and the work's own bound take from the count
// together, never below one thread, each given back as its scope ends.
TEST(ThreadCount, SparedAndWorthThreadsBoundTheCount) {
  Reason lowered, why;
  ASSERT_TRUE(UseThreads(4, lowered, why)) << why.English();  // four a core: allowed on any machine
  EXPECT_EQ(lowered.code, ReasonCode::None);
  {
    const SpareThreads spare(1);
    EXPECT_EQ(ThreadsInUse(), 3);
    {
      const WorkThreads worth(2);
      EXPECT_EQ(ThreadsInUse(), 2);
      const SpareThreads more(3);
      EXPECT_EQ(ThreadsInUse(), 1);  // 4 less 3 is below the work's 2
      const SpareThreads all(10);
      EXPECT_EQ(ThreadsInUse(), 1);
    }
    EXPECT_EQ(ThreadsInUse(), 3);
  }
  EXPECT_EQ(ThreadsInUse(), 4);
  UseDefaultThreads();
}

}  // namespace
}  // namespace mp
