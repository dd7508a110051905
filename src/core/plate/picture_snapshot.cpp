/*
 * Flattens a plate's unpainted picture into 32-bit words and paints the same frame from such words
 * on another plate. The words run in four blocks: a header, the cells in row order, a fixed record
 * for each agent, then the agents' links end to end. Take writes this layout and Paint reads it
 * back, so a change to one must be matched in the other. Taking leaves the source plate as it is,
 * its picture still pending, while painting overwrites the receiving plate's cells, agents and
 * copies.
 */
#include "plate/picture_snapshot.h"

#include <algorithm>
#include <memory>

#include "model/parallel_for.h"
#include "model/thread_own.h"
#include "plate/plate.h"
#include "search/neighbour_search.h"

namespace mp {

namespace {

constexpr std::int32_t kMagic = 0x5350504d;  // "MPPS"
// Block sizes in words. With 2 cells, 3 agents and 4 links the agents start at 9 + 10 = 19, the
// links at 19 + 45 = 64, and the whole is 68 words.
constexpr std::size_t kHead = 9, kPerCell = 5, kPerAgent = 15;

// Each half goes through unsigned 32 bits first, or a low word with its top bit set would spread
// ones over the high half: low -1 with high 0 gives 4294967295.
std::int64_t Wide(std::int32_t low, std::int32_t high) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(low)) |
                                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32);
}

// Scratch of the thread taking a snapshot.
struct LinkOffsets {
  std::vector<std::uint64_t> at;
};

}  // namespace

// Plate names this struct as a friend, which is what lets both directions reach its private
// members.
struct PictureSnapshotAccess {
  static void Take(const Plate& p, std::vector<std::int32_t>& w) {
    if (!p.unpainted_ || !p.cellsRegular_) {
      w.clear();
      return;
    }
    const int n = p.agents_.Count();
    const CellGrid& grid = p.grid_;
    // The bonds are the entries in all links: the step that left the picture counted them.
    const auto bonds = static_cast<std::uint64_t>(p.stats_.bonds);
    const std::size_t cells = static_cast<std::size_t>(grid.Rows()) * static_cast<std::size_t>(grid.Cols());
    const std::size_t agentsAt = kHead + kPerCell * cells, linksAt = agentsAt + kPerAgent * static_cast<std::size_t>(n);
    // Sized, not cleared: the words a buffer already holds are overwritten, not filled twice.
    w.resize(linksAt + bonds);
    const std::span<const BondingPlan> plans = p.search_->Plans();
    // The search's plans are carried only when there is one for each agent; otherwise the flag in
    // the header is 0 and the box words are defaults that Paint passes over.
    const bool planned = plans.size() == static_cast<std::size_t>(n);
    std::size_t at = 0;
    for (const std::int64_t v : {std::int64_t{kMagic}, std::int64_t{n}, std::int64_t{grid.Cols()}, std::int64_t{grid.Rows()},
                                 static_cast<std::int64_t>(bonds & 0xffffffffu), static_cast<std::int64_t>(bonds >> 32),
                                 std::int64_t{planned},
                                 static_cast<std::int64_t>(static_cast<std::uint64_t>(p.backToFrontFrom) & 0xffffffffu),
                                 static_cast<std::int64_t>(static_cast<std::uint64_t>(p.backToFrontFrom) >> 32)})
      w[at++] = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    for (int r = 0; r < grid.Rows(); ++r)
      for (int c = 0; c < grid.Cols(); ++c) {
        const Cell& cell = grid.At(r, c);
        for (const std::int32_t v : {cell.positionX, cell.positionY, cell.size, cell.fillColor, cell.state}) w[at++] = v;
      }
    // Where each agent's links go.
    std::vector<std::uint64_t>& linkAt = ThreadOwn<LinkOffsets>().at;
    linkAt.resize(static_cast<std::size_t>(n) + 1);
    linkAt[0] = 0;
    const bool shared = n >= parallel::kAgentsPerPass;
    // Counts go one slot up, so the running sum below leaves in slot k the links of all agents
    // before k, and the total in the last. Counts 2, 0, 3 become 0, 2, 2, 5.
    parallel::For(n, shared, [&](int i) { linkAt[static_cast<std::size_t>(i) + 1] = p.agents_.Get(i)->links.size(); });
    for (std::size_t i = 1; i < linkAt.size(); ++i) linkAt[i] += linkAt[i - 1];
    // The buffer was sized from bonds, so copying links with another total would overrun it or
    // leave old words inside.
    if (linkAt.back() != bonds) {  // never after a step; then no picture is pending
      w.clear();
      return;
    }
    // Every agent is read from wherever it lies in memory: side by side.
    const StepCopies& copies = p.copies_;
    std::int32_t* const words = w.data();
    // Each agent's record and link range are its own, so the passes write side by side without
    // locking.
    parallel::For(n, shared, [&](int i) {
      const Agent& a = *p.agents_.Get(i);
      const auto k = static_cast<std::size_t>(i);
      const BondingPlan plan = planned ? plans[k] : BondingPlan{};
      std::int32_t* out = words + agentsAt + kPerAgent * k;
      for (const std::int32_t v : {a.x, a.y, a.radius, static_cast<std::int32_t>(a.kind), static_cast<std::int32_t>(a.links.size()),
                                   copies.positions[k].x, copies.positions[k].y, static_cast<std::int32_t>(copies.kinds[k]),
                                   copies.attachDistances[k], static_cast<std::int32_t>(copies.colors[k]),
                                   static_cast<std::int32_t>(copies.checked[k]), plan.low.x, plan.low.y, plan.high.x, plan.high.y})
        *out++ = v;
      // One agent's lines share a colour: the order they are held in does not show.
      const std::vector<std::int32_t>& held = a.links.Unordered();
      std::copy(held.begin(), held.end(), words + linksAt + linkAt[k]);
    });
  }

  static bool Paint(Plate& p, std::vector<BondingPlan>& plans, std::span<const std::int32_t> w) {
    // Up to the first cell written everything only reads, so a refusal leaves the last picture
    // standing. A negative high word is refused because the link count would be negative.
    if (w.size() < kHead || w[0] != kMagic || w[2] != p.grid_.Cols() || w[3] != p.grid_.Rows() || w[1] < 0 || w[5] < 0)
      return false;
    const auto n = static_cast<std::size_t>(w[1]);
    const auto links = static_cast<std::uint64_t>(Wide(w[4], w[5]));
    const std::size_t cells = static_cast<std::size_t>(p.grid_.Rows()) * static_cast<std::size_t>(p.grid_.Cols());
    // Sizes first, in words the span holds: nothing is allocated for a count it does not back.
    const std::size_t fixed = kHead + kPerCell * cells;
    // Dividing instead of multiplying keeps a huge agent count from overflowing, and the earlier
    // tests keep the subtractions from wrapping. With 34 words after the cells, 2 agents fit and
    // exactly 4 links must remain.
    if (w.size() < fixed || (w.size() - fixed) / kPerAgent < n || w.size() - fixed - kPerAgent * n != links) return false;
    const std::int32_t* agent = w.data() + fixed;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (agent[kPerAgent * i + 4] < 0) return false;
      total += static_cast<std::uint64_t>(agent[kPerAgent * i + 4]);
    }
    // The link pointer later advances by these counts alone, so their sum must match the block.
    if (total != links) return false;
    const std::int32_t* link = agent + kPerAgent * n;
    for (std::size_t k = 0; k < links; ++k)
      if (link[k] < 0 || static_cast<std::size_t>(link[k]) >= n) return false;  // a line to nowhere: never in a picture

    const std::int32_t* cell = w.data() + kHead;
    for (int r = 0; r < p.grid_.Rows(); ++r)
      for (int c = 0; c < p.grid_.Cols(); ++c, cell += kPerCell) p.grid_.At(r, c) = {cell[0], cell[1], cell[2], cell[3], cell[4]};
    p.cellsRegular_ = true;
    // The lines drawn the way the plate draws them.
    p.stats_.bonds = static_cast<std::int64_t>(links);
    // LineDrawer weighs the bond count against this threshold, so both travel with the picture to
    // choose the same drawer.
    p.backToFrontFrom = Wide(w[7], w[8]);
    // Agents stay from picture to picture; only the difference in number is freed or created.
    if (p.agents_.Count() > static_cast<int>(n)) p.agents_.SetCount(static_cast<int>(n));
    while (p.agents_.Count() < static_cast<int>(n)) p.agents_.Add(std::make_unique<Agent>());
    StepCopies& copies = p.copies_;
    copies.Resize(n);
    plans.resize(w[6] ? n : 0);
    for (std::size_t i = 0; i < n; ++i, agent += kPerAgent) {
      Agent& a = *p.agents_.Get(static_cast<int>(i));
      a.x = agent[0];
      a.y = agent[1];
      a.radius = agent[2];
      a.kind = static_cast<AgentKind>(agent[3]);
      const auto count = static_cast<std::size_t>(agent[4]);
      a.links.AssignUnordered(link, link + count);  // as held, their room kept from picture to picture
      link += count;
      copies.positions[i] = {agent[5], agent[6]};
      copies.kinds[i] = static_cast<AgentKind>(agent[7]);
      copies.attachDistances[i] = agent[8];
      copies.colors[i] = static_cast<ColorRef>(agent[9]);
      copies.checked[i] = static_cast<std::uint8_t>(agent[10]);
      // The first two fields are not in the snapshot and are set to 0; only the box corners are
      // restored.
      if (!plans.empty()) plans[i] = {0, 0, {agent[11], agent[12]}, {agent[13], agent[14]}};
    }
    // The plans are handed over because this plate's own search did not make them. Only the frame
    // is painted, which is what Picture returns.
    p.PaintFrame(plans);
    return true;
  }
};

std::vector<std::int32_t> TakePictureSnapshot(const Plate& plate) {
  std::vector<std::int32_t> words;
  PictureSnapshotAccess::Take(plate, words);
  return words;
}

void TakePictureSnapshot(const Plate& plate, std::vector<std::int32_t>& words) { PictureSnapshotAccess::Take(plate, words); }

bool PicturePainter::Paint(std::span<const std::int32_t> words) { return PictureSnapshotAccess::Paint(plate_, plans_, words); }

}  // namespace mp
