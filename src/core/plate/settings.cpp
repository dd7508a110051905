/*
 * Holds the constant table of adjustable settings and the ways to reach a row: by id, by scenario
 * word or by Python name. Lookup by id is plain indexing, which a compile-time check of the row
 * order makes possible. The callbacks in the table pass a changed attach distance on to the
 * plate's agents of that colour.
 */
#include "plate/settings.h"

#include <iterator>

#include "plate/plate.h"

namespace mp {

namespace {

// The range reads min, max, start value, page step: {5, 100, 30, 5} runs from 5 to 100 and starts
// at 30. State files store the first four values in this order, so a new row belongs after them.
constexpr SettingInfo kSettings[] = {
    {SettingId::MouseRadius, "radius", "mouse_radius", {"MausRadius:", "Mouse radius:"},
     {"Maus&Radius:", "Mouse &radius:"},
     {"Radius, in dem die Maus die Punkte anstößt (0: keine Kraft)",
      "Radius within which the mouse pushes the points (0: no force)"},
     {0, 200, 0, 1}, ReasonCode::MouseRadiusOutside, nullptr},
    {SettingId::MinDistance, "min-dist", "min_distance", {"Mindestabstand:", "Minimum distance:"},
     {"Min&destabstand:", "Minimum &distance:"},
     {"Wer einem anderen Punkt näher kommt, wird gebremst", "A point that comes closer to another is slowed"},
     {1, 50, 10, 1}, ReasonCode::MinDistanceOutside, nullptr},
    // "Anlager Dist. Gelb" sets the yellow agents and "Anlager Dist. Blau"
    // the blue ones, as their captions say.
    {SettingId::YellowAttachDistance, "dist-gelb", "yellow_attach_distance",
     {"Anlager Dist. Gelb:", "Attach dist. yellow:"}, {"Anlager Dist. &Gelb:", "Attach dist. &yellow:"},
     {"Reichweite, in der gelbe Punkte sich an rote anlagern", "Reach within which yellow points attach to red ones"},
     {5, 100, 30, 5}, ReasonCode::YellowAttachDistanceOutside,
     [](Plate& p, int value) { p.SetAttachDistances(AgentKind::Yellow, value); }},
    {SettingId::BlueAttachDistance, "dist-blau", "blue_attach_distance", {"Anlager Dist. Blau:", "Attach dist. blue:"},
     {"Anlager Dist. &Blau:", "Attach dist. &blue:"},
     {"Reichweite, in der blaue Punkte sich an rote anlagern", "Reach within which blue points attach to red ones"},
     {5, 100, 30, 5}, ReasonCode::BlueAttachDistanceOutside,
     [](Plate& p, int value) { p.SetAttachDistances(AgentKind::Blue, value); }},
};

// The loop catches swapped or missing rows, since reading past the table is no constant
// expression; the size comparison catches extra ones.
constexpr bool InIdOrder() {
  for (int k = 0; k < kSettingCount; ++k)
    if (static_cast<int>(kSettings[k].id) != k) return false;
  return std::size(kSettings) == kSettingCount;
}
static_assert(InIdOrder(), "a row for every SettingId, in its order");

}  // namespace

std::span<const SettingInfo> Settings() { return kSettings; }

// No bounds check: the id must name a row, so End is not allowed.
const SettingInfo& InfoOf(SettingId id) { return kSettings[static_cast<int>(id)]; }

// Compares the whole word, case included; the pointer returned refers to the static table and
// stays valid.
const SettingInfo* FindSetting(std::string_view word) {
  for (const SettingInfo& s : kSettings)
    if (word == s.word) return &s;
  return nullptr;
}

const SettingInfo* FindSettingByPython(std::string_view name) {
  for (const SettingInfo& s : kSettings)
    if (name == s.python) return &s;
  return nullptr;
}

}  // namespace mp
