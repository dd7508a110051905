// Fills the runner's man page from the command table: its list of commands,
// the settings a sweep varies and their ranges, so the page never names a
// command the runner does not know. Reads the page with its %%MARKS%% and
// writes it whole: man_page TEMPLATE OUTPUT. (Its marks are not @NAME@,
// which CMake fills when it configures the page.)
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "io/output_file.h"
#include "script/commands.h"

namespace {

// A word as roff prints it: a hyphen, not a minus.
std::string Roff(const std::string& word) {
  std::string out;
  for (const char c : word) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

std::string CommandList() {
  std::string text;
  const auto rows = mp::Commands();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::string w = Roff(rows[k].word), end = k + 1 == rows.size() ? "." : ",";
    switch (rows[k].args) {
      case mp::Args::None: text += ".BR " + w + " " + end + "\n"; break;
      case mp::Args::Point: text += ".BI " + w + " \" X Y\" " + end + "\n"; break;
      case mp::Args::Value:
      case mp::Args::Seed: text += ".BI " + w + " \" N\" " + end + "\n"; break;
      case mp::Args::OnOff: text += ".BR \"" + w + " on\" | off " + end + "\n"; break;
      case mp::Args::OptionalCount: text += ".BR " + w + " \" [\\fIN\\fR]\"" + end + "\n"; break;
      case mp::Args::File: text += ".BI " + w + " \" FILE\" " + end + "\n"; break;
      case mp::Args::OptionalFile: text += ".BR " + w + " \" [\\fIFILE\\fR]\"" + end + "\n"; break;
      case mp::Args::FileEvery:
        text += ".BI " + w + " \" FILE\" \" [EVERY]\" ,\n.BR \"" + w + " off\" " + end + "\n";
        break;
    }
  }
  return text;
}

std::string SettingWords() {
  std::string text;
  for (const mp::SettingInfo& s : mp::Settings()) text += (text.empty() ? ".RB ( " : ".BR ") + Roff(s.word) + " ,\n";
  return text + ".BR " + Roff(mp::WordOf(mp::Op::FieldSwitch)) + " )\n";
}

std::string SettingRanges() {
  std::string text;
  for (const mp::SettingInfo& s : mp::Settings())
    text += (text.empty() ? "(" : ", ") + Roff(s.word) + " " + std::to_string(s.start.min) + ".." +
            std::to_string(s.start.max);
  return text + ")";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: man_page TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    std::cerr << "man_page: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string page = read.str();
  const std::pair<std::string, std::string> marks[] = {
      {"%%COMMAND_LIST%%\n", CommandList()}, {"%%SETTING_WORDS%%\n", SettingWords()}, {"%%SETTING_RANGES%%", SettingRanges()}};
  for (const auto& [mark, text] : marks) {
    const std::size_t at = page.find(mark);
    if (at == std::string::npos) {
      std::cerr << "man_page: " << argv[1] << " has no " << mark << "\n";
      return 1;
    }
    page.replace(at, mark.size(), text);
  }
  mp::Reason why;
  if (!mp::WriteOutputFile(argv[2], page.data(), page.size(), &why)) {
    std::cerr << "man_page: cannot write " << argv[2] << ": " << why.English() << "\n";
    return 1;
  }
  return 0;
}
