#include "sweep_results.h"

#include <cstdio>
#include <memory>

#include "script/printable.h"

namespace mp {

namespace {

constexpr std::size_t kLongestLine = 1 << 20;  // far beyond any row; a longer one is no row of ours

// A file read a line at a time, each line with its '\n', none longer than
// kLongestLine; a last line without one is not taken.
class Lines {
 public:
  explicit Lines(const std::string& path) : file_(std::fopen(path.c_str(), "rb"), &std::fclose) {}
  bool Opened() const { return file_ != nullptr; }
  bool Next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (int c; (c = std::fgetc(file_.get())) != EOF;) {
      line.push_back(static_cast<char>(c));
      if (c == '\n') return true;
      if (line.size() > kLongestLine) {
        tooLong = true;
        return false;
      }
    }
    return false;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

// What a partial file holds: keep its first bytes (the header and the runs
// before `resume`, each whole) and go on from run `resume`. The last run in
// it is run again, as it may not be whole. False when it is not this sweep's.
bool ReadPartial(const std::string& path, const SweepPlan& plan, const std::vector<Command>& scenario,
                 std::uint64_t& keep, std::int64_t& resume, std::string& firstRows) {
  keep = 0;
  resume = plan.firstRun;
  Lines lines(path);
  if (!lines.Opened()) return false;
  std::string line;
  bool tooLong = false;
  if (!lines.Next(line, tooLong)) return !tooLong && line.empty();  // empty: nothing kept
  if (line != SweepHeader(plan)) return false;
  std::uint64_t at = line.size();
  keep = at;
  std::int64_t run = -1;
  std::uint64_t runStart = at;
  std::string prefix;
  while (lines.Next(line, tooLong)) {
    std::int64_t r = 0;
    std::size_t k = 0;
    for (; k < line.size() && k < 19 && line[k] >= '0' && line[k] <= '9'; ++k) r = r * 10 + (line[k] - '0');
    if (k == 0 || k >= line.size() || line[k] != ',') return false;
    if (r != run) {
      if (run < 0 ? r != plan.firstRun : r != run + 1) return false;  // in run order, none left out
      if (r >= plan.endRun) return false;
      run = r;
      runStart = at;
      prefix = SweepRowPrefix(plan, run);
    }
    // Its settings, then step and seed.
    if (line.rfind(prefix, 0) != 0) return false;
    const std::size_t seedAt = line.find(',', prefix.size());
    const std::string seed = std::to_string(plan.SeedOf(run)) + ",";
    if (seedAt == std::string::npos || line.compare(seedAt + 1, seed.size(), seed) != 0) return false;
    if (run == plan.firstRun) firstRows += line;
    at += line.size();
  }
  if (tooLong) return false;
  if (run < 0) return true;  // the header alone
  keep = runStart;
  resume = run;
  if (run == plan.firstRun) return true;  // nothing whole to check it by
  // The first run, run again, must give the rows the file holds for it.
  std::string rows;
  Reason why;
  return SweepRunRows(plan, plan.firstRun, scenario, rows, why) && rows == firstRows;
}

}  // namespace

bool SweepResults::Open(const std::string& out, const SweepPlan& plan, const std::vector<Command>& scenario,
                        Reason& why) {
  firstRun_ = resumed_ = next_ = plan.firstRun;
  if (!file_.OpenResumable(out, why)) return false;
  direct_ = file_.PartialPath().empty();
  const std::string header = SweepHeader(plan);
  std::uint64_t keep = 0;
  std::int64_t resume = plan.firstRun;
  std::string firstRows;
  if (!direct_ && !ReadPartial(file_.PartialPath(), plan, scenario, keep, resume, firstRows)) {
    why = Reason(ReasonCode::PartialNotThisSweep, {Printable(file_.PartialPath())});
    file_.Abandon();  // the partial file stays as it was
    return false;
  }
  if (!direct_ && !file_.Truncate(keep, why)) return false;
  if (keep == 0 && !file_.Write(header.data(), header.size(), why)) return false;
  written_ = wholeBytes_ = keep == 0 ? header.size() : keep;
  resumed_ = next_ = resume;
  return true;
}

bool SweepResults::Take(std::int64_t run, std::string_view rows, bool last, Reason& why) {
  if (run != next_) {
    Early& early = early_[run];
    early.rows.append(rows);
    early.whole = last;
    return true;
  }
  if (!Put(rows, why)) return false;
  if (!last) return true;
  return EndRun(why) && Flush(why);
}

bool SweepResults::Put(std::string_view rows, Reason& why) {
  if (direct_) {  // nothing written can be taken back: a run goes out whole
    current_.append(rows);
    return true;
  }
  written_ += rows.size();
  return file_.Write(rows.data(), rows.size(), why);
}

bool SweepResults::EndRun(Reason& why) {
  if (direct_) {
    if (!file_.Write(current_.data(), current_.size(), why)) return false;
    written_ += current_.size();
    current_.clear();
  }
  wholeBytes_ = written_;
  ++next_;
  return true;
}

bool SweepResults::Flush(Reason& why) {
  for (auto found = early_.find(next_); found != early_.end(); found = early_.find(next_)) {
    const bool whole = found->second.whole;
    const std::string rows = std::move(found->second.rows);
    early_.erase(found);
    if (!Put(rows, why)) return false;
    if (!whole) return true;  // its later rows come to Take
    if (!EndRun(why)) return false;
  }
  return true;
}

bool SweepResults::Finish(Reason& why) {
  if (!direct_ && !file_.Truncate(wholeBytes_, why)) return false;  // a run not whole is dropped
  return file_.Commit(why);
}

}  // namespace mp
