// The program's error texts and the exception that carries them to the window.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "model/reason.h"

namespace mp {

inline constexpr const char* kZeroDivideMessage = "Gleitkommadivision durch Null";
inline constexpr const char* kOverflowMessage = "Gleitkommaüberlauf";
inline constexpr const char* kOutOfMemoryMessage = "Zu wenig Arbeitsspeicher";

// What the plate raises: what() is the original's German message, and the
// reason has the words in English as well.
class PlateError : public std::runtime_error {
 public:
  explicit PlateError(Reason why) : std::runtime_error(why.German()), why_(std::move(why)) {}
  const Reason& Why() const { return why_; }

 private:
  Reason why_;
};

// The list's errors, thrown out of line: the lists' accessors stay small
// where they are inlined, in every step.
[[noreturn]] void ThrowListIndexBeyond(int index);
[[noreturn]] void ThrowListTooMany(int count);

// What the error box shows: a full stop is added unless the message is empty or
// ends in a character whose code is not above that of '.'.
std::string ErrorDisplayText(const std::string& message);

// Runs work; an error the plate raises comes back as the error box shows it.
// Anything else (memory running out) goes on to the caller.
// RaisedReason gives the reason itself (for front ends that say it in English).
template <typename F>
std::optional<Reason> RaisedReason(F&& work) {
  try {
    work();
  } catch (const PlateError& e) {
    return e.Why();
  }
  return std::nullopt;
}

template <typename F>
std::optional<std::string> ShownError(F&& work) {
  if (std::optional<Reason> why = RaisedReason(std::forward<F>(work))) return ErrorDisplayText(why->German());
  return std::nullopt;
}

}  // namespace mp
