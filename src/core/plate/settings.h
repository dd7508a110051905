// The values a user moves within a range (a scroll bar in the window), one
// row each: its word in a scenario, its Python name, its captions, its range
// and start, and what the plate does when it changes. Every front end builds
// its controls and bindings by walking these rows.
#pragma once

#include <span>
#include <string_view>

#include "model/reason.h"

namespace mp {

class Plate;

// A value within a range; Page is the page step of its scroll bar.
struct Setting {
  int min, max, value, page;
};

// The names the plate's code reads a setting by, in the order of the rows
// (End: how many there are).
enum class SettingId { MouseRadius, MinDistance, YellowAttachDistance, BlueAttachDistance, End };
inline constexpr int kSettingCount = static_cast<int>(SettingId::End);

// A text in the two languages the program speaks.
struct Wording {
  const char* german;
  const char* english;
};

struct SettingInfo {
  SettingId id;
  const char* word;    // in a scenario, a sweep's --vary and the page ("radius")
  const char* python;  // the Python attribute ("mouse_radius")
  Wording caption;     // the window's label ("MausRadius:")
  Wording keyed;       // the same with its key for a dialog's field ("Maus&Radius:")
  Wording tip;         // what it does, for someone who has not read the guide
  Setting start;       // range, start value and page step
  ReasonCode outside;  // a state file holding a value outside the range
  // Runs when the value changes, with the value taken; null when the step
  // only reads it.
  void (*changed)(Plate& plate, int value);
};

// Every setting, in the order of SettingId.
std::span<const SettingInfo> Settings();
const SettingInfo& InfoOf(SettingId id);
inline const Setting& DefaultSetting(SettingId id) { return InfoOf(id).start; }
// The row whose word (or Python name) this is, or null.
const SettingInfo* FindSetting(std::string_view word);
const SettingInfo* FindSettingByPython(std::string_view name);

}  // namespace mp
