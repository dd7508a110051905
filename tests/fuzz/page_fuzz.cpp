// The page's replays through its C++ plate (web/page_plate), natively: the
// first byte chooses a link's fragment or a session's text, the rest is it.
// Either it is refused with a German reason, or (within a budget of steps
// and commands) it replays in pieces to its end, and the session the page
// then holds replays on a new page to the same state.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "page_plate.h"
#include "plate/state_file.h"

namespace {

constexpr std::int64_t kBudget = 40;  // steps and commands of one replay

bool ReplayWhole(mp::PagePlate& page) {
  if (page.ReplayTotal() > kBudget) return false;
  int more = 1;
  while (more == 1) more = page.Advance(7);
  if (more != 0) std::abort();  // no state offered, no file written: nothing may fail
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  mp::PagePlate page;
  const int begun = data[0] % 2 ? page.BeginLink(text) : page.BeginReplay(text);
  if (begun < 0) {
    if (page.Why().empty() || page.Why().rfind("line ", 0) == 0 || page.Replaying()) std::abort();
    return 0;
  }
  if (!ReplayWhole(page)) return 0;
  const std::string session = page.Session();
  mp::PagePlate again;
  if (again.BeginReplay(session) != 1 || again.ReplayTotal() > page.ReplayTotal() + kBudget) std::abort();
  int more = 1;
  while (more == 1) more = again.Advance(1000);
  page.plate().Image();
  again.plate().Image();
  if (more != 0 || mp::EncodeState(page.plate()) != mp::EncodeState(again.plate())) std::abort();
  return 0;
}
