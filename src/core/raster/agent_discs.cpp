#include "raster/agent_discs.h"

#include <algorithm>

#include "model/agent_list.h"
#include "model/parallel_for.h"

namespace mp {

namespace {

void PrepareDisc(Canvas& canvas, ColorRef fill) {
  canvas.BrushColor = fill;
  canvas.PenWidth = 1;
  canvas.PenColor = kGreen;
}

}  // namespace

void DrawDisc(Canvas& canvas, const Agent& a, ColorRef fill) {
  PrepareDisc(canvas, fill);
  const Disc d = DiscBox(a);
  canvas.Ellipse(d.x1, d.y1, d.x2, d.y2);
}

bool TakeKindColour(Agent& a) {
  const ColorRef before = a.Color;
  a.Color = KindColor(a.Kind, a.Color);
  return a.Color != before;
}

bool DrawAgent(Canvas& canvas, Agent& a) {
  DrawDisc(canvas, a, a.Color);
  return TakeKindColour(a);
}

void DiscDrawer::Draw(Canvas& canvas, const AgentList& agents, std::span<const ColorRef> fills, int from) {
  const int n = agents.Count();
  if (n - from < parallel::kAgentsPerScan) {
    for (int i = from; i < n; ++i) DrawDisc(canvas, *agents.Get(i), fills[static_cast<std::size_t>(i)]);
    return;
  }
  // Agents are independent: the two halves of the list are sorted side by
  // side into the row bands their discs reach, with the pen and brush each
  // drawing takes (as DrawDisc sets them). Then the two bands are drawn side
  // by side, each in list order.
  discs_.resize(static_cast<std::size_t>(n));
  const int count = n - from;
  Bitmap& bitmap = canvas.GetBitmap();
  const int h = bitmap.Height();
  const int bandLo[2] = {0, h / 2}, bandHi[2] = {h / 2 - 1, h - 1};
  parallel::ForParts(2, true, [&](int part) {
    auto& bands = bandDiscs_[part].value;
    for (std::vector<std::int32_t>& band : bands) band.clear();
    for (int i = from + parallel::PartBegin(count, part, 2); i < from + parallel::PartEnd(count, part, 2); ++i) {
      const Disc box = DiscBox(*agents.Get(i));
      discs_[static_cast<std::size_t>(i)] = {box, kGreen, fills[static_cast<std::size_t>(i)], 1};
      const std::int64_t top = std::min(box.y1, box.y2), bottom = std::max<std::int64_t>(box.y1, box.y2) - 1;
      for (int b = 0; b < 2; ++b)
        if (top <= bandHi[b] && bottom >= bandLo[b]) bands[static_cast<std::size_t>(b)].push_back(i);
    }
  });
  parallel::ForParts(2, true, [&](int b) {
    for (const std::vector<std::int32_t>* part : {&bandDiscs_[0].value[b], &bandDiscs_[1].value[b]})
      for (const std::int32_t i : *part) {
        const DiscDraw& d = discs_[static_cast<std::size_t>(i)];
        FillEllipse(bitmap, d.box.x1, d.box.y1, d.box.x2, d.box.y2, PixelOf(d.pen), PixelOf(d.brush), bandLo[b],
                    bandHi[b]);
      }
  });
  const DiscDraw& last = discs_.back();
  canvas.PenColor = last.pen;
  canvas.BrushColor = last.brush;
  canvas.PenWidth = last.penWidth;
}

}  // namespace mp
