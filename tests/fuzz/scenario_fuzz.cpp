// The scenario parser takes any bytes: either commands, or one clear error.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mp::ParseResult r = mp::ParseScenario(text);
  if (!r.ok()) {
    if (r.error.rfind("line ", 0) != 0 || !r.commands.empty()) std::abort();
  } else {
    for (const mp::Command& c : r.commands)
      if (c.line < 1 || (c.op == mp::Op::Step && c.a < 0)) std::abort();
  }
  return 0;
}
