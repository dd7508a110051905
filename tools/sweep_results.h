// A sweep's CSV as its runs come in: the header, then each run's rows in run
// order, written as soon as every run before it is in, so memory holds only
// the runs that came early. A regular file's bytes grow in OUT.partial
// beside it and are put in place whole at the end: a stopped or killed sweep
// loses at most the runs under way, and the same command run again takes up
// the partial file it finds, once its runs are checked to be this sweep's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/output_file.h"
#include "model/reason.h"
#include "script/commands.h"
#include "script/sweep_plan.h"

namespace mp {

class SweepResults {
 public:
  // Opens out for plan's runs; false with why (PartialNotThisSweep when a
  // partial file there holds other runs, checked by running its first one).
  bool Open(const std::string& out, const SweepPlan& plan, const std::vector<Command>& scenario, Reason& why);
  // The first run the file does not hold whole: the runs to do start here.
  std::int64_t Resumed() const { return resumed_; }
  // More rows of a run (last: its final rows, the run is whole).
  bool Take(std::int64_t run, std::string_view rows, bool last, Reason& why);
  // Whole runs written, from the plan's first; the first run not whole yet.
  std::int64_t Written() const { return next_ - firstRun_; }
  std::int64_t Next() const { return next_; }
  // The whole runs in place of out; the rows of a run not whole are dropped.
  bool Finish(Reason& why);

 private:
  bool Put(std::string_view rows, Reason& why);  // rows of run next_
  bool EndRun(Reason& why);                       // run next_ is whole
  bool Flush(Reason& why);                        // the early runs that now come next

  OutputFile file_;
  std::int64_t firstRun_ = 0, resumed_ = 0, next_ = 0;
  std::uint64_t written_ = 0, wholeBytes_ = 0;  // the file's bytes, and those up to the last whole run
  bool direct_ = false;                     // written as it goes: no bytes can be taken back
  std::string current_;                     // next_'s rows not yet written (all of them when direct)
  struct Early {
    std::string rows;
    bool whole = false;
  };
  std::map<std::int64_t, Early> early_;  // runs after next_, as far as they came
};

}  // namespace mp
