#include "raster/agent_discs.h"

#include <algorithm>

#include "model/agent_list.h"
#include "model/parallel_for.h"

namespace mp {

namespace {

void PrepareDisc(Canvas& canvas, ColorRef fill) {
  canvas.brushColor = fill;
  canvas.penWidth = 1;
  canvas.penColor = kGreen;
}

}  // namespace

void DrawDisc(Canvas& canvas, const Agent& a, ColorRef fill) {
  PrepareDisc(canvas, fill);
  const Disc d = DiscBox(a);
  canvas.Ellipse(d.x1, d.y1, d.x2, d.y2);
}

bool TakeKindColour(Agent& a) {
  const ColorRef before = a.color;
  a.color = KindColor(a.kind, a.color);
  return a.color != before;
}

bool DrawAgent(Canvas& canvas, Agent& a) {
  DrawDisc(canvas, a, a.color);
  return TakeKindColour(a);
}

void DiscDrawer::Draw(Canvas& canvas, const AgentList& agents, std::span<const ColorRef> fills, int from) {
  const int n = agents.Count();
  if (n - from < parallel::kAgentsPerScan) {
    for (int i = from; i < n; ++i) DrawDisc(canvas, *agents.Get(i), fills[static_cast<std::size_t>(i)]);
    return;
  }
  // Agents are independent: consecutive parts of the list are sorted side by
  // side into the row bands their discs reach, each disc with its box and
  // fill (the pen DrawDisc sets is the same for all). Then the bands are
  // drawn side by side, each in list order.
  const int count = n - from;
  Bitmap& bitmap = canvas.GetBitmap();
  const int h = bitmap.Height();
  const int parts = std::max(1, parallel::ListParts(count)), bands = parallel::ThreadsFor(std::max(1, h / kBandRows));
  if (bandDiscs_.size() < static_cast<std::size_t>(parts)) bandDiscs_.resize(static_cast<std::size_t>(parts));
  auto bandLo = [&](int b) { return parallel::PartBegin(h, b, bands); };
  parallel::ForParts(parts, true, [&](int part) {
    auto& lists = bandDiscs_[static_cast<std::size_t>(part)].value;
    if (lists.size() < static_cast<std::size_t>(bands)) lists.resize(static_cast<std::size_t>(bands));
    for (std::vector<BandDisc>& band : lists) band.clear();
    for (int i = from + parallel::PartBegin(count, part, parts); i < from + parallel::PartEnd(count, part, parts); ++i) {
      const Disc box = DiscBox(*agents.Get(i));
      const BandDisc disc{box, fills[static_cast<std::size_t>(i)]};
      const std::int64_t top = std::min(box.y1, box.y2), bottom = std::max<std::int64_t>(box.y1, box.y2) - 1;
      if (bottom < 0 || top >= h) continue;
      // Bands are nearly equal: the first one the disc reaches is found by
      // guess and a step either way.
      const std::int64_t first = std::max<std::int64_t>(top, 0);
      int b = static_cast<int>(first * bands / h);
      while (b > 0 && bandLo(b) > first) --b;
      while (b + 1 < bands && bandLo(b + 1) <= first) ++b;
      for (; b < bands && bandLo(b) <= bottom; ++b) lists[static_cast<std::size_t>(b)].push_back(disc);
    }
  });
  parallel::ForParts(bands, true, [&](int b) {
    for (int part = 0; part < parts; ++part)
      for (const BandDisc& d : bandDiscs_[static_cast<std::size_t>(part)].value[static_cast<std::size_t>(b)])
        FillEllipse(bitmap, d.box.x1, d.box.y1, d.box.x2, d.box.y2, PixelOf(kGreen), PixelOf(d.brush), bandLo(b),
                    bandLo(b + 1) - 1);
  });
  // The canvas as the last disc's drawing leaves it.
  PrepareDisc(canvas, fills[static_cast<std::size_t>(n - 1)]);
}

}  // namespace mp
