/*
 * Turns a scenario's text into commands, a line at a time. ParseScenario cuts the text into lines;
 * ParseLine cuts a line into words, looks the first up in the command table and reads the rest by
 * the kind of arguments its row names. A failure travels up as a non-empty Reason, gets its line
 * number in ParseScenario and empties the command list, so a caller sees either the whole scenario
 * or none of it.
 */
#include "script/parse.h"

#include <cstdint>
#include <string>

#include "script/printable.h"

namespace mp {

namespace {

// The words are views into line and are good only as long as its text is.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

}  // namespace

bool ParseInt32(std::string_view word, std::int32_t& value) {
  std::size_t i = word.size() > 0 && word[0] == '-' ? 1 : 0;
  // Refuses both an empty word and a lone '-'.
  if (i == word.size()) return false;
  std::int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
    // The limit is one past INT32_MAX so that "-2147483648" gets through the loop; without the
    // minus the same digits fail the range check below. Stopping here also keeps v from
    // overflowing on long input.
    if (v > 2147483648LL) return false;
  }
  if (word[0] == '-') v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

namespace {

// Decimal digits within 32 unsigned bits.
bool ParseSeed(std::string_view word, std::uint32_t& value) {
  // Ten digits are enough for 4294967295 and cannot overflow v. Leading zeros count towards the
  // ten.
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

// The fewest and the most words that may follow the command's own.
std::pair<int, int> ArgCounts(Args args) {
  switch (args) {
    case Args::None: return {0, 0};
    case Args::Point: return {2, 2};
    case Args::OptionalCount:
    case Args::OptionalFile: return {0, 1};
    case Args::FileEvery: return {1, 2};
    default: return {1, 1};
  }
}

Reason ParseLine(std::string_view line, std::int64_t lineNo, Placeholders placeholders, std::vector<Command>& out) {
  // The cut comes before the split, so a '#' inside a word ends it too: "png a#b" names the file
  // a.
  const std::size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  const std::vector<std::string_view> words = Words(line);
  if (words.empty()) return {};
  const CommandInfo* info = FindCommand(words[0]);
  if (!info) return Reason(ReasonCode::UnknownCommand, {Printable(words[0])});
  const int args = static_cast<int>(words.size()) - 1;
  const auto [least, most] = ArgCounts(info->args);
  if (args < least) return Reason(ReasonCode::MissingArgument, {info->word});
  if (args > most) return Reason(ReasonCode::ExtraArgument, {info->word});
  Command c = Command::Of(info->op);
  if (info->setting) c.setting = *info->setting;
  c.line = lineNo;
  const auto integer = [&](std::size_t k, std::int32_t& to) {
    return ParseInt32(words[k], to) ? Reason() : Reason(ReasonCode::NotInt32, {Printable(words[k])});
  };
  // Settled before the switch, whose readers would refuse '$' as neither a number nor on or off.
  // value stays 0, and placed marks it as still to be filled.
  if ((info->args == Args::Value || info->args == Args::OnOff) && words[1] == "$") {
    if (placeholders == Placeholders::Refused) return Reason(ReasonCode::PlaceholderOutsideSweep, {info->word});
    c.placed = true;
    out.push_back(std::move(c));
    return {};
  }
  Reason why;
  switch (info->args) {
    case Args::None: break;
    case Args::Point:
      if ((why = integer(1, c.x)).Empty()) why = integer(2, c.y);
      break;
    case Args::Value: why = integer(1, c.value); break;
    case Args::OptionalCount:
      // A bare "step" is one step; "step 0" is accepted and "step -1" is not.
      c.count = 1;
      if (args > 0 && (why = integer(1, c.count)).Empty() && c.count < 0) why = Reason(ReasonCode::StepCount);
      break;
    case Args::OnOff:
      if (words[1] != "on" && words[1] != "off") return Reason(ReasonCode::CellsOnOff);
      c.value = words[1] == "on";
      break;
    case Args::Seed:
      if (!ParseSeed(words[1], c.seed)) return Reason(ReasonCode::SeedRange, {Printable(words[1])});
      break;
    case Args::File:
    case Args::OptionalFile:
      if (args > 0) c.file = std::string(words[1]);
      break;
    case Args::FileEvery:
      // "off" is taken as the keyword, so a file of that name has to be written another way, such
      // as "./off".
      if (words[1] == "off") {
        if (args > 1) return Reason(ReasonCode::ExtraArgument, {std::string(info->word) + " off"});
        c.op = info->op == Op::Record ? Op::RecordOff : Op::VideoOff;
        break;
      }
      c.file = std::string(words[1]);
      c.count = 1;
      if (args > 1 && (!ParseInt32(words[2], c.count) || c.count < 1))
        return Reason(ReasonCode::CountOneOrMore, {info->word, Printable(words[2])});
      break;
  }
  if (!why.Empty()) return why;
  out.push_back(std::move(c));
  return {};
}

}  // namespace

ParseResult ParseScenario(std::string_view text, Placeholders placeholders) {
  ParseResult result;
  std::int64_t lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line may lack its line break; pos then ends one past the text and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    Reason error = ParseLine(text.substr(pos, end - pos), lineNo, placeholders, result.commands);
    if (!error.Empty()) {
      result.error = error.Within(ReasonCode::AtLine, {std::to_string(lineNo)});
      result.commands.clear();
      return result;
    }
    pos = end + 1;
  }
  return result;
}

}  // namespace mp
