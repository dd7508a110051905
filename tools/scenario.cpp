/*
 * Turns scenario text into commands, runs them against a plate and writes their output to a
 * stream. ParseScenario checks the whole text against one command table before anything runs, and
 * the first bad line leaves no commands at all. RunState then carries the commands out in order
 * and holds the open recording and video between them. An error the plate raises becomes a line of
 * the trace and the run goes on, while a file failure or lack of memory comes back as a RunEnd
 * with the reason in the problem string. RunScenario finishes by itself; a caller that drives
 * ScenarioRun::One calls Finish after its last command.
 */
#include "scenario.h"

#include <functional>
#include <memory>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <utility>

#include "model/clusters.h"
#include "model/errors.h"
#include "plate/plate.h"
#include "plate/series.h"
#include "plate/state_file.h"
#include "video/video_writer.h"
#include "raster/output_file.h"
#include "raster/png.h"
#include "printable.h"

namespace mp {

namespace {

// The argument limits are inclusive and leave out the command word itself.
struct CommandShape {
  const char* name;
  Op op;
  int minArgs, maxArgs;
};

// ParseLine, NameOf and SettingWord all read this table. A new row whose arguments are not plain
// integers also needs a branch in ParseLine, and its op needs a case in RunState::Dispatch.
// RecordOff and VideoOff have no row: ParseLine makes them from 'record off' and 'video off'.
constexpr CommandShape kCommands[] = {
    {"create-pts", Op::CreatePts, 0, 0},     {"create-blues", Op::CreateBlues, 0, 0},
    {"create-yellows", Op::CreateYellows, 0, 0}, {"mouse", Op::Mouse, 2, 2},
    {"click", Op::Click, 0, 0},              {"delete", Op::Delete, 0, 0},
    {"pause", Op::Pause, 0, 0},              {"attract-repel", Op::AttractRepel, 0, 0},
    {"radius", Op::MouseRadius, 1, 1},            {"min-dist", Op::MinDistance, 1, 1},
    {"dist-gelb", Op::YellowAttachDistance, 1, 1},       {"dist-blau", Op::BlueAttachDistance, 1, 1},
    {"cells", Op::FieldSwitch, 1, 1},              {"step", Op::Step, 0, 1},
    {"dump", Op::Dump, 0, 0},                {"png", Op::Png, 1, 1},
    {"stats", Op::Stats, 0, 0},              {"seed", Op::Seed, 1, 1},
    {"reset", Op::Reset, 0, 0},              {"record", Op::Record, 1, 2},
    {"save", Op::Save, 1, 1},                {"load", Op::Load, 1, 1},
    {"video", Op::Video, 1, 2},              {"clusters", Op::Clusters, 0, 1},
};

std::string NameOf(Op op) {
  for (const CommandShape& s : kCommands)
    if (s.op == op) return s.name;
  return "?";
}

// A word of the scenario as a message shows it.
std::string Quoted(std::string_view word) {
  std::string quoted(1, '\'');
  quoted += Printable(word);
  quoted += '\'';
  return quoted;
}

// '\r' counts as a space, so lines ending in CRLF parse like those ending in LF. '\n' is left out
// because ParseScenario has already split on it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The views point into the text behind line and must not outlive it; ParseLine copies what a
// Command keeps.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    // Trailing spaces bring i to the end with nothing after them, which must not add an empty
    // word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Decimal digits with an optional leading '-', within 32 bits.
bool ParseInt(std::string_view word, std::int32_t& value) {
  std::size_t i = word.size() > 0 && word[0] == '-' ? 1 : 0;
  // Catches both the empty word and a lone '-', and so keeps word[0] below in range.
  if (i == word.size()) return false;
  std::int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
    // Checked at each digit, so v cannot overflow however long the word is. The bound is one above
    // INT32_MAX to let -2147483648 through; 2147483648 without a sign passes here and is refused
    // by the range check below.
    if (v > 2147483648LL) return false;
  }
  if (word[0] == '-') v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// Decimal digits within 32 unsigned bits.
bool ParseSeed(std::string_view word, std::uint32_t& value) {
  // Ten digits make at most 9999999999, which fits 64 bits, so the loop needs no overflow check.
  // Leading zeros count too: 00000000001 has eleven digits and is refused.
  if (word.empty() || word.size() > 10) return false;
  std::uint64_t v = 0;
  for (const char ch : word) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  if (v > UINT32_MAX) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

// Appends one command and gives an empty string, or gives the complaint and leaves out alone. A
// blank or comment-only line appends nothing and is no error.
std::string ParseLine(std::string_view line, std::int64_t lineNo, std::vector<Command>& out) {
  // The cut comes before the split into words, so a '#' ends the line even inside a file name.
  const std::size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  const std::vector<std::string_view> words = Words(line);
  if (words.empty()) return {};
  const CommandShape* shape = nullptr;
  for (const CommandShape& s : kCommands)
    if (words[0] == s.name) shape = &s;
  if (!shape) return "unknown command " + Quoted(words[0]);
  const int args = static_cast<int>(words.size()) - 1;
  if (args < shape->minArgs) return std::string("missing argument to '") + shape->name + "'";
  if (args > shape->maxArgs) return std::string("extra argument to '") + shape->name + "'";
  Command c;
  c.line = lineNo;
  c.op = shape->op;
  if (shape->op == Op::FieldSwitch) {
    if (words[1] != "on" && words[1] != "off") return "'cells' takes 'on' or 'off'";
    c.a = words[1] == "on";
  } else if (shape->op == Op::Png || shape->op == Op::Save || shape->op == Op::Load || shape->op == Op::Clusters) {
    // Only 'clusters' can come here without an argument; its empty file then tells Dispatch to
    // write no CSV.
    if (args > 0) c.file = std::string(words[1]);
  } else if (shape->op == Op::Seed) {
    if (!ParseSeed(words[1], c.seed)) return "'seed' takes a number from 0 to 4294967295, not " + Quoted(words[1]);
  } else if (shape->op == Op::Record || shape->op == Op::Video) {
    const bool record = shape->op == Op::Record;
    // 'off' is taken as the switch, so a file of that name has to be written another way, such as
    // ./off.
    if (words[1] == "off") {
      if (args > 1) return std::string("extra argument to '") + shape->name + " off'";
      c.op = record ? Op::RecordOff : Op::VideoOff;
    } else {
      c.file = std::string(words[1]);
      // The count when none is given. It must stay at 1 or more, because Dispatch divides by it
      // for a video.
      c.a = 1;
      if (args > 1 && (!ParseInt(words[2], c.a) || c.a < 1))
        return std::string("'") + shape->name + "' takes a count of 1 or more, not " + Quoted(words[2]);
    }
  } else {
    // Two slots match 'mouse', the widest command to reach this branch; a row with three integers
    // would index past the array.
    std::int32_t* slots[] = {&c.a, &c.b};
    for (int k = 0; k < args; ++k) {
      if (!ParseInt(words[static_cast<std::size_t>(k) + 1], *slots[k]))
        return Quoted(words[static_cast<std::size_t>(k) + 1]) + " is not a 32-bit integer";
    }
    if (shape->op == Op::Step) {
      // A bare 'step' is one step, while 'step 0' is valid and does nothing.
      if (args == 0) c.a = 1;
      if (c.a < 0) return "'step' takes a count of 0 or more";
    }
  }
  out.push_back(std::move(c));
  return {};
}

// One call adds at most 511 characters and drops the rest, so text of open length goes through
// AppendList or += instead. The attribute lets the compiler check the values against fmt.
void AppendF(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& s, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int len = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the full text would have had, not what it stored, hence the cap;
  // a negative return means an error and adds nothing.
  s.append(buf, static_cast<std::size_t>(len < 0 ? 0 : std::min<int>(len, sizeof buf - 1)));
}

// An empty list becomes '-', so the field is never blank; 3 and 7 become "3,7".
template <typename List>
void AppendList(std::string& s, const List& v) {
  if (v.empty()) {
    s += '-';
    return;
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(v[i]);
  }
}

}  // namespace

// Any id not named here is treated as BlueAttachDistance, so a new setting needs its own arm or it
// gets the word 'dist-blau'.
const char* SettingWord(SettingId id) {
  const Op op = id == SettingId::MouseRadius            ? Op::MouseRadius
                : id == SettingId::MinDistance          ? Op::MinDistance
                : id == SettingId::YellowAttachDistance ? Op::YellowAttachDistance
                                                        : Op::BlueAttachDistance;
  for (const CommandShape& s : kCommands)
    if (s.op == op) return s.name;
  return "";
}

// Tells whether text would survive ParseLine as a single argument. Scenarios have no quoting, so a
// space, a newline or a '#' cannot be part of one.
bool IsOneWord(std::string_view text) {
  for (const char c : text)
    if (IsSpace(c) || c == '\n' || c == '#') return false;
  return !text.empty();
}

// Lines are counted from 1, blank ones included. Empty text gives no commands and no error.
ParseResult ParseScenario(std::string_view text) {
  ParseResult result;
  std::int64_t lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    const std::string error = ParseLine(text.substr(pos, end - pos), lineNo, result.commands);
    if (!error.empty()) {
      result.error = "line " + std::to_string(lineNo) + ": " + error;
      result.commands.clear();
      return result;
    }
    // Without a final newline pos ends at size + 1, which the '<' test also stops; with one, no
    // extra empty line is counted.
    pos = end + 1;
  }
  return result;
}

std::string DumpState(const Plate& p) {
  std::string s;
  AppendF(s, "state agents=%d rng=%" PRIu32 " paused=%d force=%d mouse=%d,%d radius=%d min-dist=%d cells=%s window=%s\n",
          p.Agents.Count(), p.Generator(), p.Paused ? 1 : 0, p.ForceSign, p.MouseX, p.MouseY,
          p.Get(SettingId::MouseRadius).Value, p.Get(SettingId::MinDistance).Value, p.FieldOn ? "on" : "off",
          p.Paused ? "red" : "black");  // the window turns red while paused
  // The labels as the window shows them.
  const auto value = [&p](SettingId id) { return std::to_string(p.Get(id).Value); };
  s += "labels count=" + (p.CountShown() ? std::to_string(p.Agents.Count()) : std::string("0000")) +
       " radius=" + value(SettingId::MouseRadius) + " min-dist=" + value(SettingId::MinDistance) +
       " gelb=" + value(SettingId::YellowAttachDistance) + " blau=" + value(SettingId::BlueAttachDistance) + "\n";
  for (int i = 0; i < p.Agents.Count(); ++i) {
    const Agent& a = *p.Agents.Get(i);
    // %.17g gives enough digits to tell any two different finite doubles apart. The colour is
    // printed low byte first: 0x00112233 comes out as 332211.
    AppendF(s, "agent %d x=%d y=%d vx=%.17g vy=%.17g kind=%d attach=%d bonds-left=%d bond-state=%d nearest=%.17g cur=%d color=%02X%02X%02X n=",
            i, a.X, a.Y, a.VX, a.VY, static_cast<int>(a.Kind), a.AttachDistance, a.BondsLeft, a.BondState, a.NearestDistance, a.LastDistance,
            a.Color & 0xFF, (a.Color >> 8) & 0xFF, (a.Color >> 16) & 0xFF);
    AppendList(s, a.Neighbours);
    s += " l=";
    AppendList(s, a.Links);
    s += '\n';
  }
  for (int r = 0; r < p.Grid.Rows(); ++r) {
    s += "cells " + std::to_string(r);
    for (int c = 0; c < p.Grid.Cols(); ++c) {
      s += ' ';
      s += std::to_string(p.Grid.At(r, c).State);
    }
    s += '\n';
  }
  s += "end\n";
  return s;
}

std::string StatsLine(const Plate& p) {
  const PlateStats& st = p.Stats();
  std::string s;
  AppendF(s, "stats step=%" PRId64 " agents=%d red=%d blue=%d yellow=%d bonds=%" PRId64 "\n", st.Steps,
          p.Agents.Count(), st.Red, st.Blue, st.Yellow, st.Bonds);
  return s;
}

std::string ClustersLine(const Plate& p) {
  const ClusterSummary c = SummariseClusters(p.Agents);
  std::string s;
  AppendF(s, "clusters step=%" PRId64 " count=%d largest=%d clustered=%" PRId64 "\n", p.Stats().Steps, c.Count,
          c.Largest, c.Clustered);
  return s;
}

// Numbers start at 1 on each call, in the order Find gives the clusters, so the same number in two
// files need not mean the same cluster.
std::string ClustersCsv(const Plate& p) {
  ClusterFinder finder;
  std::string csv = "step,cluster,size,red,blue,yellow\r\n";
  int number = 0;
  for (const Cluster& c : finder.Find(p.Agents))
    AppendF(csv, "%" PRId64 ",%d,%d,%d,%d,%d\r\n", p.Stats().Steps, ++number, c.Size, c.Red, c.Blue, c.Yellow);
  return csv;
}

// One run of a scenario: the commands in order, and the recording they start.
class RunState {
 public:
  // plate, out and problem are held by reference and must outlive the run. A null stop means the
  // run is never asked to stop.
  RunState(Plate& plate, std::ostream& out, std::string& problem, const volatile std::sig_atomic_t* stop)
      : plate_(plate), out_(out), problem_(problem), stop_(stop) {}

  // The flush after each command puts its output out before the next one starts, and ends the run
  // if the trace can no longer be written. A command's own failure takes precedence over a failed
  // flush.
  RunEnd All(const std::vector<Command>& commands) {
    RunEnd end = RunEnd::Finished;
    for (const Command& c : commands) {
      if (StopAsked()) {
        end = RunEnd::Stopped;
        break;
      }
      end = One(c);
      if (end == RunEnd::Finished && !out_.flush()) end = RunEnd::TraceFailed;
      if (end != RunEnd::Finished) break;
    }
    return Finish(end);
  }

  // A recording still open is put in place, also when the run stopped early.
  RunEnd Finish(RunEnd end) {
    out_.flush();
    std::string why;
    // Close is called whatever end is, but its failure is reported only after a finished or
    // stopped run, so an earlier cause is kept. If this one fails, end becomes FileFailed and the
    // video is still closed below, without a report of its own.
    if (recorder_.IsOpen() && !recorder_.Close(why) && (end == RunEnd::Finished || end == RunEnd::Stopped))
      end = Failed(last_, "cannot write", recorder_.Path(), why);
    if (video_.IsOpen() && !video_.Close(why) && (end == RunEnd::Finished || end == RunEnd::Stopped))
      end = Failed(last_, "cannot write", videoPath_, why);
    return end;
  }

  RunEnd One(const Command& c) {
    // Finish has no command at hand and names this line when a close fails.
    last_ = c.line;
    try {
      return Dispatch(c);
    } catch (const std::bad_alloc&) {
      Shown(ErrorDisplayText(kOutOfMemoryMessage));
      problem_ = "line " + std::to_string(c.line) + ": memory ran out in '" + NameOf(c.op) + "' with " +
                 std::to_string(plate_.Agents.Count()) + " agents on the plate";
      return RunEnd::OutOfMemory;
    }
  }

  // Hears the same text as each "error:" line of the trace; may be left empty.
  std::function<void(const std::string&)> OnError;

 private:
  bool StopAsked() const { return stop_ && *stop_; }

  void Shown(const std::string& text) {
    out_ << "error: " << text << '\n';
    if (OnError) OnError(text);
  }

  RunEnd Failed(std::int64_t line, const char* what, const std::string& file, const std::string& why) {
    problem_ = "line " + std::to_string(line) + ": " + what + " " + Quoted(file) + ": " + why;
    return RunEnd::FileFailed;
  }

  // Runs f; an error the plate raises is part of the trace.
  template <typename F>
  void Guarded(F&& f) {
    // Only PlateError stops here, and the command still counts as finished. std::bad_alloc passes
    // on to One, which ends the run.
    try {
      f();
    } catch (const PlateError& e) {
      Shown(ErrorDisplayText(e.what()));
    }
  }

  RunEnd Dispatch(const Command& c) {
    Plate& plate = plate_;
    std::string why;
    switch (c.op) {
      case Op::CreatePts: Guarded([&] { plate.CreatePoints(); }); break;
      case Op::CreateBlues: Guarded([&] { plate.CreateBlues(); }); break;
      case Op::CreateYellows: Guarded([&] { plate.CreateYellows(); }); break;
      case Op::Mouse: Guarded([&] { plate.MoveMouse(c.a, c.b); }); break;
      case Op::Click: Guarded([&] { plate.Click(); }); break;
      case Op::Delete: Guarded([&] { plate.DeleteHundred(); }); break;
      case Op::Pause: Guarded([&] { plate.TogglePause(); }); break;
      case Op::AttractRepel: Guarded([&] { plate.ToggleForce(); }); break;
      case Op::MouseRadius: Guarded([&] { plate.Set(SettingId::MouseRadius, c.a); }); break;
      case Op::MinDistance: Guarded([&] { plate.Set(SettingId::MinDistance, c.a); }); break;
      case Op::YellowAttachDistance: Guarded([&] { plate.Set(SettingId::YellowAttachDistance, c.a); }); break;
      case Op::BlueAttachDistance: Guarded([&] { plate.Set(SettingId::BlueAttachDistance, c.a); }); break;
      case Op::FieldSwitch: plate.FieldOn = c.a != 0; break;
      case Op::Step:
        for (std::int32_t k = 0; k < c.a; ++k) {
          // All has looked at the flag just before the command, so the first step skips the check.
          // A stop takes effect between steps, never inside one.
          if (k > 0 && StopAsked()) return RunEnd::Stopped;
          const std::int64_t before = plate.Stats().Steps;
          bool done = true;
          Guarded([&] { plate.IdleStep(done); });
          // The count is of attempts: a step the plate did not add to its total uses up a turn but
          // reaches neither the recording nor the video.
          if (plate.Stats().Steps == before) continue;
          if (!recorder_.AfterStep(plate, why)) return Failed(c.line, "cannot write", recorder_.Path(), why);
          // Only steps taken while a video is open are counted. With a count of 10, 'step 25' adds
          // frames at 10 and 20, and the 5 left over count towards the next 'step'.
          if (video_.IsOpen() && ++videoSteps_ % videoEvery_ == 0 && !video_.Add(plate.Image().Bits(), why))
            return Failed(c.line, "cannot write", videoPath_, why);
        }
        break;
      case Op::Dump: out_ << DumpState(plate); break;
      case Op::Stats: out_ << StatsLine(plate); break;
      case Op::Clusters:
        // Written before the file is tried, so the trace has this line even when the CSV fails.
        out_ << ClustersLine(plate);
        if (!c.file.empty()) {
          const std::string csv = ClustersCsv(plate);
          if (!WriteOutputFile(c.file, csv.data(), csv.size(), &why)) return Failed(c.line, "cannot write", c.file, why);
        }
        break;
      case Op::Png:
        if (!WritePng(plate.Image(), c.file, &why)) return Failed(c.line, "cannot write", c.file, why);
        break;
      case Op::Seed: plate.SetSeed(c.seed); break;
      case Op::Reset: plate.Reset(); break;
      case Op::Record:
        if (!recorder_.Open(c.file, c.a, why)) return Failed(c.line, "cannot write", c.file, why);
        break;
      case Op::RecordOff:
        if (!recorder_.Close(why)) return Failed(c.line, "cannot write", recorder_.Path(), why);
        break;
      case Op::Video:
        if (!video_.Open(c.file, plate.Image().Width(), plate.Image().Height(), 30, why))
          return Failed(c.line, "cannot write", c.file, why);
        // Set only once Open has succeeded. Zeroing the count puts the first frame videoEvery_
        // steps after this command.
        videoPath_ = c.file;
        videoEvery_ = c.a;
        videoSteps_ = 0;
        break;
      case Op::VideoOff:
        if (!video_.Close(why)) return Failed(c.line, "cannot write", videoPath_, why);
        break;
      case Op::Save:
        if (!SaveState(plate, c.file, why)) return Failed(c.line, "cannot save", c.file, why);
        break;
      case Op::Load:
        if (!LoadState(plate, c.file, why)) return Failed(c.line, "cannot load", c.file, why);
        break;
    }
    return RunEnd::Finished;
  }

  Plate& plate_;
  std::ostream& out_;
  // Written for FileFailed and OutOfMemory; Stopped and TraceFailed leave it as it was.
  std::string& problem_;
  const volatile std::sig_atomic_t* stop_;
  SeriesRecorder recorder_;
  VideoWriter video_;
  std::string videoPath_;
  std::int64_t videoEvery_ = 1, videoSteps_ = 0;
  std::int64_t last_ = 0;
};

// The null is the stop flag: the caller can quit between commands, but a long 'step' runs to its
// end.
ScenarioRun::ScenarioRun(Plate& plate, std::ostream& out, std::string& problem)
    : run_(std::make_unique<RunState>(plate, out, problem, nullptr)) {}

// Defined here because unique_ptr needs the complete RunState to delete it.
ScenarioRun::~ScenarioRun() = default;

// Unlike RunScenario, this neither flushes out nor refuses further commands after a failure; both
// are up to the caller.
RunEnd ScenarioRun::One(const Command& command) { return run_->One(command); }

// Passes Finished whatever One returned before, so a failed close is reported and replaces an
// earlier problem text.
RunEnd ScenarioRun::Finish() { return run_->Finish(RunEnd::Finished); }

void ScenarioRun::OnError(std::function<void(const std::string& shown)> heard) { run_->OnError = std::move(heard); }

RunEnd RunScenario(const std::vector<Command>& commands, Plate& plate, std::ostream& out, std::string& problem,
                   const volatile std::sig_atomic_t* stop) {
  return RunState(plate, out, problem, stop).All(commands);
}

}  // namespace mp
