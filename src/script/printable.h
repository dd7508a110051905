// Words from a scenario shown safely in messages: a terminal must not take
// them for commands, and one huge word must not flood it.
#pragma once

#include <string>
#include <string_view>

namespace mp {

// Printable UTF-8 stays as it is; every other byte (controls, NUL, broken
// sequences) shows as \xHH and a backslash as \\. After 80 characters the
// rest is cut and "…" follows.
std::string Printable(std::string_view word);

}  // namespace mp
