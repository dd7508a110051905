// The Tempo control's arithmetic, apart from any clock so it can be checked
// exactly: steps at most so many a second on a steady beat. The beat never
// falls more than one period behind, so a late step brings at most two quick
// ones, never a burst to catch up.
#pragma once

#include <algorithm>
#include <cstdint>

class StepPacer {
 public:
  // stepsPerSecond 0: no limit.
  void SetTempo(int stepsPerSecond, std::int64_t nowNs) {
    tempo_ = stepsPerSecond;
    nextDueNs_ = nowNs;
  }
  int Tempo() const { return tempo_; }
  // After a step that ended at nowNs: milliseconds until the next is due.
  std::int64_t DelayAfterStep(std::int64_t nowNs) {
    if (tempo_ <= 0) return 0;
    const std::int64_t period = 1000000000LL / tempo_;
    nextDueNs_ = std::max(nextDueNs_ + period, nowNs - period);
    return std::max<std::int64_t>(0, (nextDueNs_ - nowNs + 999999) / 1000000);
  }

 private:
  int tempo_ = 0;
  std::int64_t nextDueNs_ = 0;
};
