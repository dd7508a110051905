// The scenario language's commands as values: what every front end builds,
// runs, records and prints. One table holds each command's word, operation,
// arguments, Python name and the plate's handler; a setting's rows come from
// the plate's settings (plate/settings.h). A command goes to text and back
// only through it, and the front ends bind their controls by walking it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plate/plate.h"

namespace mp {

enum class Op {
  CreatePts, CreateBlues, CreateYellows, Mouse, Click, Delete, Pause, AttractRepel,
  Set,  // a setting: which one is the command's setting
  FieldSwitch, Step, Dump, Png, Stats, Seed, Reset, Record, RecordOff, Save, Load, Video, VideoOff, Clusters,
};

// What follows a command's word.
enum class Args {
  None,
  Point,          // mouse X Y
  Value,          // a setting's value (any 32-bit integer; the plate clamps it)
  OnOff,          // cells on|off
  OptionalCount,  // step [N], N >= 0
  Seed,           // 0 .. 4294967295
  File,           // png, save, load
  OptionalFile,   // clusters [FILE]
  FileEvery,      // record|video FILE [EVERY], or 'off'
};

struct Command {
  std::int64_t line = 0;  // in its scenario; 0 when made by a front end
  Op op{};
  std::int32_t x = 0, y = 0;  // Mouse
  std::int32_t value = 0;     // Set: the setting's value; FieldSwitch: 1 for on
  std::int32_t count = 0;     // Step: the steps; Record, Video: a picture every count steps
  std::uint32_t seed = 0;     // Seed
  SettingId setting{};        // Set
  std::string file;           // Png, Record, Save, Load, Video, Clusters (empty: the trace line only)
  // A setting's or cells' value written '$' in a sweep's scenario: the run's
  // varied value goes here, and is applied whatever the plate showed before.
  bool placed = false;

  static Command Of(Op op) {
    Command c;
    c.op = op;
    return c;
  }
  static Command MouseAt(std::int32_t x, std::int32_t y);
  static Command Set(SettingId id, std::int32_t value);
  static Command Cells(bool on);
  static Command Steps(std::int32_t count);
  static Command SeedTo(std::uint32_t seed);
  static Command WithFile(Op op, std::string file, std::int32_t every = 1);
};

struct CommandInfo {
  const char* word;
  Op op;
  Args args;
  std::optional<SettingId> setting;
  // The Python method of a command that takes nothing but the plate; null
  // when Python gives it another form or none.
  const char* python = nullptr;
  // What the command does to the plate alone (null: the runner does more,
  // as steps, files and traces). A plate's error propagates.
  void (*run)(Plate& plate, const Command& command) = nullptr;
  // A command the user gives with a control of the form: its caption (the
  // buttons keep their English captions in German too) and what it does.
  Wording caption{}, tip{};
};

// Every row, in the order help lists them: a setting's row where the
// settings stand, one for each.
std::span<const CommandInfo> Commands();
// The table's row for a command (RecordOff and VideoOff share their word's;
// Set, its setting's).
const CommandInfo& InfoOf(const Command& command);
const CommandInfo& InfoOf(Op op);  // not Set
// The row whose word this is, or null.
const CommandInfo* FindCommand(std::string_view word);
const char* WordOf(const Command& command);
const char* WordOf(Op op);  // not Set

// The runner's word for a setting's command ("radius", "min-dist", "dist-gelb", "dist-blau").
inline const char* SettingWord(SettingId id) { return InfoOf(id).word; }

// Every command's line as help shows it, one a line ("radius N (0..200; ...)").
std::string CommandSynopsis();

// The first setting value outside its scroll bar's range, which the plate
// takes to the nearest end, as a notice for standard error ("line 3: radius
// 1000 is outside 0..200: the plate takes 200 ..."); empty when none is.
std::string ClampedNotice(const std::vector<Command>& commands);

// The command as a scenario line says it, without the line break: what
// parsing that line gives back.
std::string FormatCommand(const Command& command);

// The blanks that part a scenario line's words (a line break ends the line).
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Whether text can stand as one word of a scenario line: not empty, no
// blank, no line break, no '#'.
bool IsOneWord(std::string_view text);

}  // namespace mp
