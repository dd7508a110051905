// Cells of the field grid under the plate.
#pragma once

#include <cstdint>

#include "model/numerics.h"

namespace mp {

class TCanvas;

class TBaseCell {
 public:
  virtual ~TBaseCell() = default;
  virtual void Draw(TCanvas& canvas);

  std::int32_t PositionX = 0, PositionY = 0, Size = 0;
  double StepX = 0.0, StepY = 0.0;
  std::int32_t FillColor = 0;
  std::int32_t State = 0;
  std::int32_t Passed = 0;

  void SetPositionX(std::int32_t v) { PositionX = v; }
  void SetPositionY(std::int32_t v) { PositionY = v; }
  void SetSize(std::int32_t v) { Size = v; }
  void SetStepX(double v) { StepX = v; }
  void SetStepY(double v) { StepY = v; }
  void SetFillColor(std::int32_t v) { FillColor = v; }
  void SetState(std::int32_t v) { State = v; }
  void SetPassed(std::int32_t v) { Passed = v; }
};

class TCell : public TBaseCell {
 public:
  void Draw(TCanvas& canvas) override;

 private:
  [[maybe_unused]] std::int32_t reserved_ = 0;  // kept for layout; nothing uses it
};

}  // namespace mp
