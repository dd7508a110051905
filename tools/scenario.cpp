#include "scenario.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <utility>

#include "model/errors.h"
#include "plate/plate.h"
#include "raster/png.h"
#include "printable.h"

namespace mp {

namespace {

struct CommandShape {
  const char* name;
  Op op;
  int minArgs, maxArgs;
};

constexpr CommandShape kCommands[] = {
    {"create-pts", Op::CreatePts, 0, 0},     {"create-blues", Op::CreateBlues, 0, 0},
    {"create-yellows", Op::CreateYellows, 0, 0}, {"mouse", Op::Mouse, 2, 2},
    {"click", Op::Click, 0, 0},              {"delete", Op::Delete, 0, 0},
    {"pause", Op::Pause, 0, 0},              {"attract-repel", Op::AttractRepel, 0, 0},
    {"radius", Op::MouseRadius, 1, 1},            {"min-dist", Op::MinDistance, 1, 1},
    {"dist-gelb", Op::YellowAttachDistance, 1, 1},       {"dist-blau", Op::BlueAttachDistance, 1, 1},
    {"cells", Op::FieldSwitch, 1, 1},              {"step", Op::Step, 0, 1},
    {"dump", Op::Dump, 0, 0},                {"png", Op::Png, 1, 1},
    {"stats", Op::Stats, 0, 0},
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

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Decimal digits with an optional leading '-', within 32 bits.
bool ParseInt(std::string_view word, std::int32_t& value) {
  std::size_t i = word.size() > 0 && word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  std::int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
    if (v > 2147483648LL) return false;
  }
  if (word[0] == '-') v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::string ParseLine(std::string_view line, std::int64_t lineNo, std::vector<Command>& out) {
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
  } else if (shape->op == Op::Png) {
    c.file = std::string(words[1]);
  } else {
    std::int32_t* slots[] = {&c.a, &c.b};
    for (int k = 0; k < args; ++k) {
      if (!ParseInt(words[static_cast<std::size_t>(k) + 1], *slots[k]))
        return Quoted(words[static_cast<std::size_t>(k) + 1]) + " is not a 32-bit integer";
    }
    if (shape->op == Op::Step) {
      if (args == 0) c.a = 1;
      if (c.a < 0) return "'step' takes a count of 0 or more";
    }
  }
  out.push_back(std::move(c));
  return {};
}

void AppendF(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& s, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int len = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  s.append(buf, static_cast<std::size_t>(len < 0 ? 0 : std::min<int>(len, sizeof buf - 1)));
}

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
    pos = end + 1;
  }
  return result;
}

std::string DumpState(const Plate& p) {
  std::string s;
  AppendF(s, "state agents=%d rng=%" PRIu32 " paused=%d force=%d mouse=%d,%d radius=%d min-dist=%d cells=%s window=%s\n",
          p.Agents.Count(), RandSeed, p.Paused ? 1 : 0, p.ForceSign, p.MouseX, p.MouseY,
          p.Get(SettingId::MouseRadius).Value, p.Get(SettingId::MinDistance).Value, p.FieldOn ? "on" : "off",
          p.Paused ? "red" : "black");  // the window turns red while paused
  // The labels as the window shows them.
  const auto value = [&p](SettingId id) { return std::to_string(p.Get(id).Value); };
  s += "labels count=" + (p.CountShown() ? std::to_string(p.Agents.Count()) : std::string("0000")) +
       " radius=" + value(SettingId::MouseRadius) + " min-dist=" + value(SettingId::MinDistance) +
       " gelb=" + value(SettingId::YellowAttachDistance) + " blau=" + value(SettingId::BlueAttachDistance) + "\n";
  for (int i = 0; i < p.Agents.Count(); ++i) {
    const Agent& a = *p.Agents.Get(i);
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

RunEnd RunScenario(const std::vector<Command>& commands, Plate& plate, std::ostream& out, std::string& problem,
                   const volatile std::sig_atomic_t* stop) {
  const auto stopAsked = [stop] { return stop && *stop; };
  for (const Command& c : commands) {
    if (stopAsked()) return RunEnd::Stopped;
    try {
      // An error the plate raises is part of the trace.
      const auto guarded = [&](auto&& f) {
        try {
          f();
        } catch (const PlateError& e) {
          out << "error: " << ErrorDisplayText(e.what()) << '\n';
        }
      };
      switch (c.op) {
        case Op::CreatePts: guarded([&] { plate.CreatePoints(); }); break;
        case Op::CreateBlues: guarded([&] { plate.CreateBlues(); }); break;
        case Op::CreateYellows: guarded([&] { plate.CreateYellows(); }); break;
        case Op::Mouse: guarded([&] { plate.MoveMouse(c.a, c.b); }); break;
        case Op::Click: guarded([&] { plate.Click(); }); break;
        case Op::Delete: guarded([&] { plate.DeleteHundred(); }); break;
        case Op::Pause: guarded([&] { plate.TogglePause(); }); break;
        case Op::AttractRepel: guarded([&] { plate.ToggleForce(); }); break;
        case Op::MouseRadius: guarded([&] { plate.Set(SettingId::MouseRadius, c.a); }); break;
        case Op::MinDistance: guarded([&] { plate.Set(SettingId::MinDistance, c.a); }); break;
        case Op::YellowAttachDistance: guarded([&] { plate.Set(SettingId::YellowAttachDistance, c.a); }); break;
        case Op::BlueAttachDistance: guarded([&] { plate.Set(SettingId::BlueAttachDistance, c.a); }); break;
        case Op::FieldSwitch: plate.FieldOn = c.a != 0; break;
        case Op::Step:
          for (std::int32_t k = 0; k < c.a; ++k) {
            if (k > 0 && stopAsked()) {
              out.flush();
              return RunEnd::Stopped;
            }
            bool done = true;
            guarded([&] { plate.IdleStep(done); });
          }
          break;
        case Op::Dump: out << DumpState(plate); break;
        case Op::Stats: out << StatsLine(plate); break;
        case Op::Png: {
          std::string why;
          if (!WritePng(plate.Image(), c.file, &why)) {
            problem = "line " + std::to_string(c.line) + ": cannot write " + Quoted(c.file) + ": " + why;
            out.flush();
            return RunEnd::FileFailed;
          }
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      out << "error: " << ErrorDisplayText(kOutOfMemoryMessage) << '\n';
      out.flush();
      problem = "line " + std::to_string(c.line) + ": memory ran out in '" + NameOf(c.op) + "' with " +
                std::to_string(plate.Agents.Count()) + " agents on the plate";
      return RunEnd::OutOfMemory;
    }
    if (!out.flush()) return RunEnd::TraceFailed;
  }
  return RunEnd::Finished;
}

}  // namespace mp
