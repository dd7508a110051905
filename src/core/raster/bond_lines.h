// Drawing the bond lines of a frame: reads the agents and the input, writes
// only the bitmap (and the drawers' own scratch). Each agent draws a line in its colour
// from where it stood to where each linked agent stood, in list order, pen
// one pixel wide; later lines cover earlier ones. Three drawers give exactly
// the pixels and the canvas state of that: in list order (the reference, and
// the only exact way where a link names a position beyond the list), in row
// bands side by side for a thin web, and back to front through the painter
// for a dense one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/apart.h"
#include "model/rules.h"
#include "raster/canvas.h"
#include "raster/link_painter.h"

namespace mp {

class AgentList;
struct StepCopies;

struct BondLineInput {
  const AgentList& agents;
  std::span<const Pos> from;  // every agent's position before this step's motion
  std::span<const ColorRef> colors;  // every agent's colour for its lines: the one before this step's
  // Within a step: its copies (kinds, colours, which agents ran their check)
  // and the search's plans, and the agents' discs are drawn over the lines
  // next. Outside a step, null and empty.
  const StepCopies* step = nullptr;
  std::span<const BondingPlan> plans = {};
};

class BondLineDrawer {
 public:
  virtual ~BondLineDrawer() = default;
  virtual void Draw(Bitmap& frame, const BondLineInput& in) = 0;
};

// Each line drawn in list order through the canvas, as the rule says.
class InOrderLines final : public BondLineDrawer {
 public:
  void Draw(Bitmap& frame, const BondLineInput& in) override;
};

// Every line in list order, row bands of the frame side by side: within a
// band the order is kept, so each pixel ends as the last line over it.
class BandedLines final : public BondLineDrawer {
 public:
  void Draw(Bitmap& frame, const BondLineInput& in) override;

 private:
  Apart<std::vector<LinkPainter::Op>> partOps_[2];
};

// Every line latest first through the painter, which paints only pixels not
// painted yet; pixels under the discs count as painted from the start.
class BackToFrontLines final : public BondLineDrawer {
 public:
  void Draw(Bitmap& frame, const BondLineInput& in) override;

 private:
  void CoveredByDiscs(const BondLineInput& in, const Bitmap& frame);
  void QueueLines(const BondLineInput& in, std::int32_t i, int part, std::vector<LinkPainter::Op>& edges);

  static constexpr std::size_t kLineBatch = 1 << 15;
  Apart<std::vector<LinkPainter::Op>> partEdges_[LinkPainter::kParts];
  std::vector<Apart<LinkPainter::RunGroups>> covered_;  // per part of the list, by rows
  std::vector<LinkPainter::Op> edgeOps_;
  std::vector<int> order_;  // a pass's bands and parts
  std::vector<std::uint8_t> outer_;  // per agent: off the painter's inner rectangle
  std::vector<std::uint32_t> lineCounts_;  // per agent: its links
  LinkPainter painter_;
};

}  // namespace mp
