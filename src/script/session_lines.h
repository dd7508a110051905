// A session's lines as the user made them, for the runner to replay: every
// command as given, the idle steps between them counted into `step N`
// lines, a mouse move written only when a step or a command follows it.
// The window writes them to a file, the page keeps them as text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "script/commands.h"

namespace mp {

class SessionLines {
 public:
  // write takes each piece of text as it is settled.
  explicit SessionLines(std::function<void(const std::string&)> write) : write_(std::move(write)) {}

  void Record(const Command& command);
  void Mouse(std::int32_t x, std::int32_t y);
  // Steps that happened (idle steps, or a replayed `step N`).
  void Stepped(std::int64_t steps = 1);
  // Writes what is pending: the steps counted, then a mouse move.
  void Flush();
  // Forgets what is pending, for a new session.
  void Clear();

 private:
  std::function<void(const std::string&)> write_;
  std::int64_t steps_ = 0;
  bool mousePending_ = false;
  std::int32_t mouseX_ = 0, mouseY_ = 0;
};

}  // namespace mp
