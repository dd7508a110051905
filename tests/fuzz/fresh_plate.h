// One plate for all of a fuzzer's inputs, made fresh before each: the reset
// of the simulation, then every setting back to its start, so each input
// runs as on a new plate and a crash reproduces from its input alone.
#pragma once

#include "plate/plate.h"

namespace mp::fuzz {

inline Plate& FreshPlate() {
  static Plate* plate = [] {
    auto* p = new Plate;
    p->Start();
    return p;
  }();
  Plate& p = *plate;
  p.Reset();
  const struct {
    SettingId bar;
    int position;
  } starts[] = {{SettingId::MouseRadius, 0}, {SettingId::MinDistance, 10}, {SettingId::YellowAttachDistance, 30}, {SettingId::BlueAttachDistance, 30}};
  for (const auto& s : starts) p.Set(s.bar, s.position);
  p.FieldOn = true;
  p.Paused = false;
  p.ForceSign = 1;
  p.MouseX = p.MouseY = 0;
  p.UseReference(false);
  return p;
}

}  // namespace mp::fuzz
