#include "raster/bond_lines.h"

#include <algorithm>
#include <vector>

#include "model/agent_list.h"
#include "model/parallel_for.h"
#include "model/step_copies.h"
#include "model/thread_own.h"
#include "raster/agent_discs.h"

namespace mp {

namespace {

// Whether agent l, later in the list, links back to agent i in the same
// colour. Within a step this follows from the copies: two red nodes that both
// ran their check with the same attach distance have linked each other.
bool DrawnBack(const BondLineInput& in, std::int32_t i, std::int32_t l) {
  if (const StepCopies* step = in.step) {
    const auto si = static_cast<std::size_t>(i), sl = static_cast<std::size_t>(l);
    if (step->kinds[si] != AgentKind::Red || step->kinds[sl] != AgentKind::Red || step->colors[si] != step->colors[sl])
      return false;
    if (step->checked[si] && step->checked[sl] && step->attachDistances[si] == step->attachDistances[sl]) return true;
  }
  const Agent& a = *in.agents.Get(i);
  const Agent& other = *in.agents.Get(l);
  if (a.kind != AgentKind::Red || other.kind != AgentKind::Red ||
      in.colors[static_cast<std::size_t>(i)] != in.colors[static_cast<std::size_t>(l)])
    return false;
  const std::vector<std::int32_t>& links = other.links.Unordered();
  return std::find(links.begin(), links.end(), i) != links.end();
}

// Sets the pen as drawing every line in list order would leave it.
void LeavePen(Canvas& canvas, const BondLineInput& in) {
  const int n = in.agents.Count();
  if (n > 0) canvas.penWidth = 1;
  for (int i = n - 1; i >= 0; --i) {
    const Agent& a = *in.agents.Get(i);
    if (a.links.empty()) continue;
    const Pos& to = in.from[static_cast<std::size_t>(a.links.back())];
    canvas.penColor = in.colors[static_cast<std::size_t>(i)];
    canvas.MoveTo(to.x, to.y);
    return;
  }
}

}  // namespace

// Queues agent i's lines for the painter (part: which of the side-by-side
// queues), and its lines that reach the edge strips into edges.
void BackToFrontLines::QueueLines(const BondLineInput& in, std::int32_t i, int part, std::vector<LinkPainter::Op>& edges) {
  const Agent& a = *in.agents.Get(i);
  // One agent's lines share a colour: their order does not show.
  const std::vector<std::int32_t>& links = a.links.Unordered();
  if (links.empty()) return;
  const auto si = static_cast<std::size_t>(i);
  const Pos& from = in.from[si];
  const std::uint32_t pixel = PixelOf(in.colors[si]);
  // Only lines with an end point outside the painter's inner rectangle reach
  // the strips; a scanned agent's box tells whether it has any.
  const bool allEdge = outer_[si] != 0;
  const bool boxed = in.step && in.step->checked[si] && !in.plans.empty();
  const BondingPlan* plan = boxed ? &in.plans[si] : nullptr;
  if (allEdge || !boxed || !painter_.Inner(plan->low.x, plan->low.y) || !painter_.Inner(plan->high.x, plan->high.y)) {
    const std::uint8_t* outer = outer_.data();
    for (std::size_t k = 0; k < links.size(); ++k) {
      // Most partners are inner: a plain loop finds the next outer one.
      if (!allEdge)
        while (k < links.size() && !outer[static_cast<std::size_t>(links[k])]) ++k;
      if (k == links.size()) break;
      const Pos& to = in.from[static_cast<std::size_t>(links[k])];
      edges.push_back({from.x, from.y, to.x, to.y, pixel, false});
    }
  }
  // Where a few tiles of the agent's box are still open, a line that misses
  // all of them has nothing left to paint.
  struct OpenTiles {
    std::vector<LinkPainter::Rect> rects;
  };
  std::vector<LinkPainter::Rect>& open = ThreadOwn<OpenTiles>().rects;
  const bool few = boxed && painter_.OpenTiles(plan->low.x, plan->low.y, plan->high.x, plan->high.y, 8, open);
  if (few && open.empty()) return;
  bool dotted = false;
  for (const std::int32_t l : links) {
    const Pos& to = in.from[static_cast<std::size_t>(l)];
    if (from.x == to.x && from.y == to.y) continue;  // an empty line
    if (few && std::none_of(open.begin(), open.end(), [&](const LinkPainter::Rect& r) {
          return std::max(from.x, to.x) >= r.x0 && std::min(from.x, to.x) <= r.x1 && std::max(from.y, to.y) >= r.y0 &&
                 std::min(from.y, to.y) <= r.y1;
        }))
      continue;
    // A partner that draws this segment back later in the same colour
    // covers every pixel of this line but its start point, which all the
    // agent's lines share: one dot stands for all such lines.
    const bool dot = l > i && DrawnBack(in, i, l);
    if (dot && dotted) continue;
    dotted = dotted || dot;
    painter_.Add({from.x, from.y, to.x, to.y, pixel, dot}, part);
  }
}

// The pixels the agents' discs will cover in this step's frame: lines need
// not paint them. Only the small discs every agent draws are taken.
void BackToFrontLines::CoveredByDiscs(const BondLineInput& in, const Bitmap& frame) {
  for (auto& part : covered_)
    for (auto& runs : part.value) runs.clear();
  if (!in.step) return;  // only the step draws the discs over the lines
  const std::int64_t w = frame.Width(), h = frame.Height();
  const int n = in.agents.Count();
  // Consecutive parts of the list side by side.
  const int parts = parallel::ListParts(n);
  covered_.resize(std::max(covered_.size(), static_cast<std::size_t>(parts)));
  const auto groups = static_cast<std::size_t>((h + LinkPainter::kRunRows - 1) / LinkPainter::kRunRows);
  parallel::ForParts(parts, true, [&](int part) {
    LinkPainter::RunGroups& covered = covered_[static_cast<std::size_t>(part)].value;
    if (covered.size() < groups) covered.resize(groups);
    for (int i = parallel::PartBegin(n, part, parts); i < parallel::PartEnd(n, part, parts); ++i) {
      const Disc d = DiscBox(*in.agents.Get(i));
      const std::int64_t ax = d.x1, bx = d.x2, ay = d.y1, by = d.y2;
      const std::int64_t x1 = std::min(ax, bx), y1 = std::min(ay, by);
      const std::int64_t bw = std::max(ax, bx) - x1, bh = std::max(ay, by) - y1;
      if (bw <= 0 || bh <= 0 || bw > kSmallEllipse || bh > kSmallEllipse) continue;
      if (x1 >= w || x1 + bw <= 0 || y1 >= h || y1 + bh <= 0) continue;
      const std::vector<PixelRun>& runs = EllipseRuns(static_cast<int>(bw), static_cast<int>(bh));
      for (std::int64_t r = std::max<std::int64_t>(0, -y1); r < bh && y1 + r < h; ++r) {
        const PixelRun& run = runs[static_cast<std::size_t>(r)];
        const std::int64_t lo = std::max<std::int64_t>(x1 + run.lo, 0), hi = std::min<std::int64_t>(x1 + run.hi, w - 1);
        if (lo <= hi)
          covered[static_cast<std::size_t>((y1 + r) / LinkPainter::kRunRows)].push_back(
              {static_cast<std::int32_t>(y1 + r), static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi)});
      }
    }
  });
}

// Every line that would be drawn, latest first, through the painter: batches
// of agents are queued in parts side by side (the later agents in the first
// parts), then painted; lines that reach the edge strips are drawn
// last, in list order.
void BackToFrontLines::Draw(Bitmap& frame, const BondLineInput& in) {
  Canvas& canvas = frame.GetCanvas();
  const int n = in.agents.Count();
  LeavePen(canvas, in);
  CoveredByDiscs(in, frame);
  painter_.Begin(frame, covered_);
  outer_.resize(static_cast<std::size_t>(n));
  lineCounts_.resize(static_cast<std::size_t>(n));
  // Reading every agent's list is a walk through memory: done side by side,
  // so that cutting the batches below reads a flat array.
  parallel::For(n, n >= parallel::kAgentsPerPass, [&](int i) {
    const Pos& p = in.from[static_cast<std::size_t>(i)];
    outer_[static_cast<std::size_t>(i)] = !painter_.Inner(p.x, p.y);
    lineCounts_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(in.agents.Get(i)->links.size());
  });
  edgeOps_.clear();
  constexpr int kParts = LinkPainter::kParts;
  // Each batch costs its passes' start and end: with more threads to share
  // it, a batch takes more lines.
  const std::size_t batch = kLineBatch * static_cast<std::size_t>(std::max(1, ThreadsInUse() / 4));
  // Each pass paints the batch queued in the pass before while it queues the
  // next (bands and parts taken as threads come free: how much of a part is
  // skipped varies), so a thread that finishes its band early queues.
  bool painting = false;  // a batch waits in the painter
  std::size_t paintLines = 0;
  std::vector<int>& order = order_;
  for (int hi = n; hi > 0 || painting;) {
    // The next batch cut into parts of about equal lines, the latest agents first.
    int bound[kParts + 1] = {hi}, lo = hi, cut = 1;
    std::size_t lines = 0;
    while (lo > 0 && lines < batch) {
      lines += lineCounts_[static_cast<std::size_t>(--lo)];
      for (; cut < kParts && lines >= batch * static_cast<std::size_t>(cut) / kParts; ++cut) bound[cut] = lo;
    }
    for (; cut <= kParts; ++cut) bound[cut] = lo;
    const int parts = hi > 0 ? kParts : 0, bands = painting ? painter_.Bands() : 0;
    const bool shared = (lines >= kLineBatch / 4 || paintLines >= kLineBatch / 4) && ThreadsInUse() > 1;
    auto queue = [&](int part) {
      std::vector<LinkPainter::Op>& edges = partEdges_[static_cast<std::size_t>(part)].value;
      edges.clear();
      for (int i = bound[part] - 1; i >= bound[part + 1]; --i) QueueLines(in, i, part, edges);
    };
    if (painting) painter_.Swap();
    if (shared) {
      // Bands and parts interleaved: each thread's own stretch of the pass
      // (cut as the pool cuts it) holds its share of both, its bands first,
      // so that the lines it then queues skip the tiles they finished.
      order.clear();
      const int items = bands + parts, threads = std::min(ThreadsInUse(), items);
      for (int k = 0, b = 0, p = 0; k < threads; ++k) {
        const int size = parallel::PartEnd(items, k, threads) - parallel::PartBegin(items, k, threads);
        const int own = parallel::PartEnd(bands, k, threads) - parallel::PartBegin(bands, k, threads);
        for (int j = 0; j < size; ++j) order.push_back((j < own && b < bands) || p >= parts ? -1 - b++ : p++);
      }
      parallel::ForDynamic(static_cast<int>(order.size()), 1, true, [&](int item) {
        const int what = order[static_cast<std::size_t>(item)];
        if (what < 0) painter_.PaintBand(-1 - what);
        else queue(what);
      });
      if (painting) painter_.AfterPaint();
    } else {
      // Alone, one after the other: the next batch skips what this one finishes.
      for (int b = 0; b < bands; ++b) painter_.PaintBand(b);
      if (painting) painter_.AfterPaint();
      for (int p = 0; p < parts; ++p) queue(p);
    }
    if (parts)
      for (const auto& edges : partEdges_) edgeOps_.insert(edgeOps_.end(), edges.value.begin(), edges.value.end());
    painting = parts > 0;
    paintLines = lines;
    hi = lo;
  }
  painter_.PaintEdges(edgeOps_);
}

// Each line drawn in list order, as the canvas draws it.
void InOrderLines::Draw(Bitmap& frame, const BondLineInput& in) {
  Canvas& canvas = frame.GetCanvas();
  const int n = in.agents.Count();
  for (int i = 0; i < n; ++i) {
    const Agent& a = *in.agents.Get(i);
    canvas.penWidth = 1;
    const Pos& from = in.from[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < a.links.size(); ++j) {
      const std::int32_t l = a.links[j];
      in.agents.Get(l);  // a link beyond the list fails here
      canvas.penColor = in.colors[static_cast<std::size_t>(i)];
      const Pos& to = in.from[static_cast<std::size_t>(l)];
      canvas.MoveTo(from.x, from.y);
      canvas.LineTo(to.x, to.y);
    }
  }
}

// Every line in list order, row bands of the frame side by side: within a
// band the order is kept, so each pixel ends as the last line over it.
void BandedLines::Draw(Bitmap& frame, const BondLineInput& in) {
  Canvas& canvas = frame.GetCanvas();
  const int n = in.agents.Count();
  LeavePen(canvas, in);
  // The two halves of the list are turned into lines side by side, then row
  // bands draw them side by side, the first half's lines first.
  const int parts = n >= parallel::kAgentsPerScan ? 2 : 1;
  parallel::ForParts(parts, true, [&](int part) {
    std::vector<LinkPainter::Op>& ops = partOps_[static_cast<std::size_t>(part)].value;
    ops.clear();
    for (int i = parallel::PartBegin(n, part, parts); i < parallel::PartEnd(n, part, parts); ++i) {
      const Agent& a = *in.agents.Get(i);
      if (a.links.empty()) continue;
      const Pos& from = in.from[static_cast<std::size_t>(i)];
      const std::uint32_t pixel = PixelOf(in.colors[static_cast<std::size_t>(i)]);
      // A line that a partner draws back later in the same colour leaves only
      // its start point, which every line of the agent paints: one dot, if no
      // other line does.
      bool drawn = false, dot = false;
      for (const std::int32_t l : a.links.Unordered()) {  // one colour: the order does not show
        const Pos& to = in.from[static_cast<std::size_t>(l)];
        if (from.x == to.x && from.y == to.y) continue;  // an empty line
        if (l > i && DrawnBack(in, i, l)) {
          dot = true;
          continue;
        }
        ops.push_back({from.x, from.y, to.x, to.y, pixel, false});
        drawn = true;
      }
      if (dot && !drawn) ops.push_back({from.x, from.y, from.x, from.y, pixel, true});
    }
  });
  const int bands = partOps_[0].value.size() + partOps_[1].value.size() >= parallel::kLinesPerPass ? 2 : 1;
  const int w = frame.Width(), h = frame.Height();
  parallel::ForParts(bands, true, [&](int b) {
    const int rowLo = h * b / bands, rowHi = h * (b + 1) / bands - 1;
    for (int part = 0; part < parts; ++part) {
      for (const LinkPainter::Op& op : partOps_[static_cast<std::size_t>(part)].value) {
        if (std::max(op.y0, op.y1) < rowLo || std::min(op.y0, op.y1) > rowHi) continue;  // another band's
        if (!op.dot) DrawSegment(frame, op.x0, op.y0, op.x1, op.y1, op.pixel, rowLo, rowHi);
        else if (op.x0 >= 0 && op.x0 < w)
          frame.Bits()[static_cast<std::size_t>(op.y0) * static_cast<std::size_t>(w) + static_cast<std::size_t>(op.x0)] = op.pixel;
      }
    }
  });
  for (auto& ops : partOps_) ops.value.clear();
}

}  // namespace mp
