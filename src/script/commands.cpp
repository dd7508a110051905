/*
 * Holds the table of script commands and uses it to find, list, check and write them. Table joins
 * the fixed rows and one row per setting on first use, and the lookups, the synopsis and the range
 * notice all read from it. A Command is matched to its row by its operation, or by its setting's
 * id where the operation is Set, and the row's args then decide which of the command's fields are
 * written. The table is not changed once built, so references and pointers into it stay good.
 */
#include "script/commands.h"

#include <iterator>
#include <utility>

namespace mp {

namespace {

// Turns a Plate method without arguments into a plain function of the row's handler form. The
// method is a template argument, so nothing is captured and the command itself is ignored.
template <void (Plate::*handler)()>
void RunOn(Plate& plate, const Command&) {
  (plate.*handler)();
}

// The commands before the settings, and after them; the settings' rows
// stand between, as help lists them.
const CommandInfo kBefore[] = {
    {"create-pts", Op::CreatePts, Args::None, {}, "create_points", RunOn<&Plate::CreatePoints>,
     {"Create Pts", "Create Pts"},
     {"100 neue Punkte: 24 rote, 25 blaue, 51 gelbe", "100 new points: 24 red, 25 blue, 51 yellow"}},
    {"create-blues", Op::CreateBlues, Args::None, {}, "create_blues", RunOn<&Plate::CreateBlues>,
     {"Create Blues", "Create Blues"}, {"50 neue blaue Punkte", "50 new blue points"}},
    {"create-yellows", Op::CreateYellows, Args::None, {}, "create_yellows", RunOn<&Plate::CreateYellows>,
     {"Create Yellows", "Create Yellows"}, {"50 neue gelbe Punkte", "50 new yellow points"}},
    {"mouse", Op::Mouse, Args::Point, {}, nullptr, [](Plate& p, const Command& c) { p.MoveMouse(c.x, c.y); }},
    {"click", Op::Click, Args::None, {}, "click", RunOn<&Plate::Click>},
    {"delete", Op::Delete, Args::None, {}, "delete_hundred", RunOn<&Plate::DeleteHundred>,
     {"Delete 100 Pts", "Delete 100 Pts"},
     {"Entfernt die 100 zuletzt gesetzten Punkte", "Removes the 100 points set last"}},
    {"pause", Op::Pause, Args::None, {}, "toggle_pause", RunOn<&Plate::TogglePause>, {"Pause", "Pause"},
     {"Hält die Platte an oder lässt sie weiterlaufen", "Halts the plate or lets it run on"}},
    {"attract-repel", Op::AttractRepel, Args::None, {}, "toggle_force", RunOn<&Plate::ToggleForce>,
     {"Attract/Repel", "Attract/Repel"},
     {"Die Maus stößt die Punkte in ihrem Radius ab oder zieht sie an",
      "The mouse repels or attracts the points within its radius"}},
};
// Rows that stop after the braces name no function to run on the plate; their operation has to be
// carried out by other means. The off forms of record and video have no row here: InfoOf sends
// them to the row of the on form.
const CommandInfo kAfter[] = {
    {"cells", Op::FieldSwitch, Args::OnOff, {}, nullptr, [](Plate& p, const Command& c) { p.SetFieldOn(c.value != 0); },
     {"Zellen markieren", "Mark cells"},
     {"Zeigt das Feld der Zellen und schaltet seine Regel ein oder aus",
      "Shows the cells' field and switches its rule on or off"}},
    {"step", Op::Step, Args::OptionalCount, {}},
    {"dump", Op::Dump, Args::None, {}},
    {"png", Op::Png, Args::File, {}},
    {"stats", Op::Stats, Args::None, {}},
    {"seed", Op::Seed, Args::Seed, {}, nullptr, [](Plate& p, const Command& c) { p.SetSeed(c.seed); }},
    {"reset", Op::Reset, Args::None, {}, "reset", RunOn<&Plate::Reset>},
    {"record", Op::Record, Args::FileEvery, {}},
    {"save", Op::Save, Args::File, {}},
    {"load", Op::Load, Args::File, {}},
    {"video", Op::Video, Args::FileEvery, {}},
    {"clusters", Op::Clusters, Args::OptionalFile, {}},
};

// A placed value is applied even when the plate has it already.
void RunSetting(Plate& plate, const Command& c) {
  c.placed ? plate.Apply(c.setting, c.value) : plate.Set(c.setting, c.value);
}

// The setting rows all share Op::Set and differ only in word and id, so a search by operation
// alone stops at the first of them.
std::vector<CommandInfo> MakeTable() {
  std::vector<CommandInfo> rows(std::begin(kBefore), std::end(kBefore));
  for (const SettingInfo& s : Settings()) rows.push_back({s.word, Op::Set, Args::Value, s.id, nullptr, RunSetting});
  rows.insert(rows.end(), std::begin(kAfter), std::end(kAfter));
  return rows;
}

// Built at the first call rather than at program start, so Settings() is not asked before it is
// needed. InfoOf and FindCommand hand out addresses of these rows, so the vector must not grow
// afterwards.
const std::vector<CommandInfo>& Table() {
  static const std::vector<CommandInfo> rows = MakeTable();
  return rows;
}

}  // namespace

std::span<const CommandInfo> Commands() { return Table(); }

std::string CommandSynopsis() {
  std::string text;
  for (const CommandInfo& c : Table()) {
    std::string line = c.word;
    switch (c.args) {
      case Args::None: break;
      case Args::Point: line += " X Y"; break;
      case Args::Value: {
        // Only the rows MakeTable adds for settings have Args::Value, and each of those carries an
        // id, so the optional is filled here.
        const Setting& s = DefaultSetting(*c.setting);
        line += " N (" + std::to_string(s.min) + ".." + std::to_string(s.max) + "; outside: taken to the nearest end)";
        break;
      }
      case Args::OnOff: line += " on|off"; break;
      case Args::OptionalCount: line += " [N] (N steps, default 1)"; break;
      case Args::Seed: line += " N (0..4294967295)"; break;
      case Args::File: line += " FILE"; break;
      case Args::OptionalFile: line += " [FILE]"; break;
      // The std::string is needed: a literal and a char pointer cannot be added.
      case Args::FileEvery: line += std::string(" FILE [EVERY] | ") + c.word + " off"; break;
    }
    text += "  " + line + "\n";
  }
  return text;
}

// Reports the first value outside its setting's range and stops there; empty text means none was
// found. With a range of 1..50, a value of 80 is reported as taken to 50 and a value of 0 as taken
// to 1.
std::string ClampedNotice(const std::vector<Command>& commands) {
  for (const Command& c : commands) {
    const CommandInfo& info = InfoOf(c);
    if (info.args != Args::Value || c.placed) continue;  // a placed value is checked where it is varied
    const Setting& s = DefaultSetting(*info.setting);
    if (c.value >= s.min && c.value <= s.max) continue;
    const int taken = c.value < s.min ? s.min : s.max;
    return "line " + std::to_string(c.line) + ": " + info.word + " " + std::to_string(c.value) + " is outside " +
           std::to_string(s.min) + ".." + std::to_string(s.max) + ": the plate takes " + std::to_string(taken) +
           ", as its scroll bar would (and so any later value outside its range)";
  }
  return {};
}

Command Command::MouseAt(std::int32_t x, std::int32_t y) {
  Command c = Of(Op::Mouse);
  c.x = x;
  c.y = y;
  return c;
}

Command Command::Set(SettingId id, std::int32_t value) {
  Command c = Of(Op::Set);
  c.setting = id;
  c.value = value;
  return c;
}

// The flag travels in value as 1 or 0, which the cells row tests against 0 and FormatCommand
// writes as on or off.
Command Command::Cells(bool on) {
  Command c = Of(Op::FieldSwitch);
  c.value = on;
  return c;
}

Command Command::Steps(std::int32_t count) {
  Command c = Of(Op::Step);
  c.count = count;
  return c;
}

Command Command::SeedTo(std::uint32_t seed) {
  Command c = Of(Op::Seed);
  c.seed = seed;
  return c;
}

// The interval shares the count field with Steps; FormatCommand leaves it out for record and video
// when it is 1.
Command Command::WithFile(Op op, std::string file, std::int32_t every) {
  Command c = Of(op);
  c.file = std::move(file);
  c.count = every;
  return c;
}

// For Op::Set this gives the first setting's row, whichever setting is meant; use the overload
// taking a Command where the setting matters.
const CommandInfo& InfoOf(Op op) {
  if (op == Op::RecordOff) op = Op::Record;
  if (op == Op::VideoOff) op = Op::Video;
  for (const CommandInfo& info : Table())
    if (info.op == op) return info;
  return Table()[0];  // every operation has its row
}

const CommandInfo& InfoOf(const Command& command) {
  if (command.op != Op::Set) return InfoOf(command.op);
  for (const CommandInfo& info : Table())
    if (info.setting == command.setting) return info;
  return Table()[0];  // every setting has its row
}

// The word must match exactly, case included. An unknown word gives null, so check before use.
const CommandInfo* FindCommand(std::string_view word) {
  for (const CommandInfo& info : Table())
    if (word == info.word) return &info;
  return nullptr;
}

const char* WordOf(Op op) { return InfoOf(op).word; }
const char* WordOf(const Command& command) { return InfoOf(command).word; }

// Writes a command as one script line without a line break: record with file a.txt and count 5
// gives "record a.txt 5", with count 1 "record a.txt", and its off form "record off".
std::string FormatCommand(const Command& c) {
  std::string line = WordOf(c);
  const auto then = [&line](const std::string& word) {
    line += ' ';
    line += word;
  };
  const bool off = c.op == Op::RecordOff || c.op == Op::VideoOff;
  // The off forms share a row whose args ask for a file. Taking None instead skips the file and
  // count, and the word off is added after the switch.
  switch (off ? Args::None : InfoOf(c).args) {
    case Args::None: break;
    case Args::Point:
      then(std::to_string(c.x));
      then(std::to_string(c.y));
      break;
    // A placed value is written as the placeholder $, not as the number it holds at the moment.
    case Args::Value: then(c.placed ? "$" : std::to_string(c.value)); break;
    case Args::OptionalCount: then(std::to_string(c.count)); break;
    case Args::OnOff: then(c.placed ? "$" : c.value ? "on" : "off"); break;
    case Args::Seed: then(std::to_string(c.seed)); break;
    case Args::File: then(c.file); break;
    case Args::OptionalFile:
      // Without this test an empty name would leave a trailing blank on the line.
      if (!c.file.empty()) then(c.file);
      break;
    case Args::FileEvery:
      then(c.file);
      if (c.count != 1) then(std::to_string(c.count));
      break;
  }
  if (off) then("off");
  return line;
}

// FormatCommand writes file names without quotes, so a name with a blank in it would come out as
// two words. Empty text is no word either.
bool IsOneWord(std::string_view text) {
  for (const char c : text)
    if (IsBlank(c) || c == '\n' || c == '#') return false;
  return !text.empty();
}

}  // namespace mp
