/*
 * Builds the list error texts and punctuates messages for display.
 */
#include "model/errors.h"

namespace mp {

std::string ListIndexErrorMessage(int index) {
  return "Listenindex überschreitet das Maximum (" + std::to_string(index) + ")";
}

std::string ListCountErrorMessage(int count) {
  return "Zu viele Einträge in der Liste (" + std::to_string(count) + ")";
}

std::string ErrorDisplayText(const std::string& message) {
  // Without the cast, bytes above 127 could compare as negative.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace mp
