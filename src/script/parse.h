// Reading a scenario's text into commands, through the command table.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/reason.h"
#include "script/commands.h"

namespace mp {

struct ParseResult {
  std::vector<Command> commands;
  Reason error;  // AtLine {L} around what is wrong, when the scenario is malformed
  bool ok() const { return error.Empty(); }
};

// A command's integer: decimal digits with an optional leading '-', within 32 bits.
bool ParseInt32(std::string_view word, std::int32_t& value);

// Whether a setting's value may be '$', the place where a sweep puts the
// value it varies: only in a sweep's scenario.
enum class Placeholders { Refused, Allowed };

// One command a line; '#' starts a comment. A malformed line refuses the
// whole scenario.
ParseResult ParseScenario(std::string_view text, Placeholders placeholders = Placeholders::Refused);

}  // namespace mp
