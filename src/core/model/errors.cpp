/*
 * Throws list errors carrying the offending number, and punctuates messages for display.
 */
#include "model/errors.h"

namespace mp {

void ThrowListIndexBeyond(int index) { throw PlateError(Reason(ReasonCode::ListIndexBeyond, {std::to_string(index)})); }

void ThrowListTooMany(int count) { throw PlateError(Reason(ReasonCode::ListTooMany, {std::to_string(count)})); }

std::string ErrorDisplayText(const std::string& message) {
  // Unsigned, as a non-ASCII last byte can be negative in plain char.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace mp
