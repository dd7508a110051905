// moveplate-script: runs a scenario on a headless plate and prints its trace.
#include <cstdio>
#include <iostream>
#include <string>

#include "plate.h"
#include "scenario.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "moveplate-script: " << message << '\n';
  return 2;
}

bool ReadAll(const std::string& path, std::string& text) {
  FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  const bool ok = !std::ferror(file);
  if (file != stdin) std::fclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool reference = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--reference") reference = true;
    else if (path.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) path = arg;
    else return Fail("usage: moveplate-script [--reference] SCENARIO_FILE|-");
  }
  if (path.empty()) return Fail("usage: moveplate-script [--reference] SCENARIO_FILE|-");

  std::string text;
  if (!ReadAll(path, text)) return Fail("cannot read '" + path + "'");

  const mp::ParseResult parsed = mp::ParseScenario(text);
  if (!parsed.ok()) return Fail(parsed.error);

  mp::Plate plate;
  plate.UseReference = reference;
  plate.FormCreate();
  std::ios::sync_with_stdio(false);
  std::string problem;
  const bool ok = mp::RunScenario(parsed.commands, plate, std::cout, problem);
  std::cout.flush();
  if (!ok) {
    std::cerr << "moveplate-script: " << problem << '\n';
    return 1;
  }
  return 0;
}
