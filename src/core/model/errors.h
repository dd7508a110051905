// The program's error texts and the exception that carries them to the window.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace mp {

inline constexpr const char* kInvalidOpMessage = "Ungültige Gleitkommaoperation";
inline constexpr const char* kZeroDivideMessage = "Gleitkommadivision durch Null";
inline constexpr const char* kOverflowMessage = "Gleitkommaüberlauf";
inline constexpr const char* kOutOfMemoryMessage = "Zu wenig Arbeitsspeicher";

class PlateError : public std::runtime_error {
 public:
  explicit PlateError(const std::string& message) : std::runtime_error(message) {}
};

std::string ListIndexErrorMessage(int index);
std::string ListCountErrorMessage(int count);

// What the error box shows: a full stop is added unless the message is empty or
// ends in a character whose code is not above that of '.'.
std::string ErrorDisplayText(const std::string& message);

// Runs work; an error the plate raises comes back as the error box shows it.
// Anything else (memory running out) goes on to the caller.
template <typename F>
std::optional<std::string> ShownError(F&& work) {
  try {
    work();
  } catch (const PlateError& e) {
    return ErrorDisplayText(e.what());
  }
  return std::nullopt;
}

}  // namespace mp
