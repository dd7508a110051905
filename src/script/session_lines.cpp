#include "script/session_lines.h"

#include <algorithm>

namespace mp {

void SessionLines::Flush() {
  // The runner's step takes a 32-bit count.
  constexpr std::int64_t kMost = 2147483647;
  for (; steps_ > 0; steps_ -= std::min(steps_, kMost))
    write_(FormatCommand(Command::Steps(static_cast<std::int32_t>(std::min(steps_, kMost)))) + "\n");
  if (mousePending_) {
    write_(FormatCommand(Command::MouseAt(mouseX_, mouseY_)) + "\n");
    mousePending_ = false;
  }
}

void SessionLines::Record(const Command& command) {
  Flush();
  write_(FormatCommand(command) + "\n");
}

void SessionLines::Stepped(std::int64_t steps) {
  if (steps <= 0) return;
  if (mousePending_) Flush();  // the steps see the new position
  steps_ += steps;
}

void SessionLines::Mouse(std::int32_t x, std::int32_t y) {
  // Steps taken before the move saw the old position.
  if (steps_ > 0) Flush();
  mousePending_ = true;
  mouseX_ = x;
  mouseY_ = y;
}

void SessionLines::Clear() {
  steps_ = 0;
  mousePending_ = false;
}

}  // namespace mp
