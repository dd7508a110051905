// Exact spatial index for the neighbour scans of one step. Agents near the
// plate are kept in bands of 8 rows (more on sparse plates), sorted by x within a band, so that the
// agents within a distance of a point are a few contiguous runs, one per band.
// Red nodes and the other kinds are kept apart: the bonding pass needs the red
// neighbours themselves but of the others only how many there are. Agents too
// far from the plate for the bands are scanned against everyone, as the
// all-pairs scan does.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "model/agent.h"
#include "model/neighbour_lists.h"
#include "model/rules.h"
#include "search/neighbour_search.h"

namespace mp {

class AgentList;
class ClusterForest;
struct StepCopies;

class BandedIndex final : public NeighbourSearch, public NeighbourSource {
 public:
  // The scans of every checked agent side by side, then the bonding in list
  // order from their plans, then the red partners settled.
  void Interact(AgentList& agents, const StepCopies& step, std::uint32_t& generator) override;
  std::span<const BondingPlan> Plans() const override { return plans_; }

  // Runs the scan half of the neighbour check for every agent whose flag is
  // set: NearestDistance and LastDistance as the all-pairs scan leaves them, Neighbours
  // deferred to this index, the red neighbours in Links (which the bonding
  // pass would append; held unordered until read in order), and plans[i]. pos[i] is agent i's
  // position and kinds[i] its kind; the index keeps a copy of the positions
  // until the next call, to fill deferred arrays. With clusters, the forest is
  // reset and every agent's links are joined into it as the scan leaves them;
  // redAttach is StepCopies::redAttach (-1: every entry is joined).
  void ScanAll(const AgentList& list, const std::vector<Pos>& pos, const std::vector<std::uint8_t>& flags,
               std::span<const AgentKind> kinds, std::vector<BondingPlan>& plans, ClusterForest* clusters = nullptr,
               std::int32_t redAttach = -1);

  void FillNeighbours(std::int32_t index, std::int32_t attach, std::vector<std::int32_t>& out) const override;

  // The stretch lo .. hi of x in one band.
  struct Span {
    int band;
    std::int64_t lo, hi;
  };

 private:
  // The banded agents of one class, ordered by bucket (band, 8-pixel column)
  // and list position.
  struct Layer {
    std::vector<std::int32_t> start;  // bucket b holds entries start[b] .. start[b+1]-1
    std::vector<std::int32_t> x, y, index;
  };

  struct Nearest;

  void Build(std::span<const AgentKind> kinds);  // banded_build.cpp
  static bool InReach(const Pos& p, std::int32_t reach) {
    return p.x > -reach && p.x < reach && p.y > -reach && p.y < reach;
  }
  // The spans of the bands that hold every point within squared distance r2
  // of (ax, ay); recurring: r2 is an attach limit, which most scans share.
  void Spans(std::int64_t ax, std::int64_t ay, std::int64_t r2, std::vector<Span>& out, bool recurring = false) const;
  // Calls run(e0, e1) for the runs of layer entries within the spans, and
  // few others.
  template <typename Run>
  void ForEachRun(const Layer& layer, const std::vector<Span>& spans, Run&& run) const;
  template <typename Run>
  void BandRun(const Layer& layer, int band, std::int64_t lo, std::int64_t hi, Run&& run) const;
  void FindNearest(std::int32_t index, Nearest& nearest, std::int64_t minD2, std::int64_t anyD2) const;
  // With splitAtSelf (a banded red node), how many of the links it leaves lie
  // before the agent itself in the red layer's order; else 0.
  std::int32_t ScanOne(Agent& a, std::int32_t index, std::span<const AgentKind> kinds, BondingPlan& plan,
                       bool splitAtSelf = false) const;
  // The agent's own entry in a layer, -1 where it has none.
  std::int32_t EntryOf(const Layer& layer, std::int32_t index) const;
  void ScanOutlier(Agent& a, std::int32_t index, std::span<const AgentKind> kinds, BondingPlan& plan) const;

  static constexpr int kColShift = 3;
  int bandShift_ = 3;  // bands of 2^bandShift_ rows: taller on sparse plates
  static constexpr std::int32_t kReach = 4096;  // banded area: |x|, |y| below this

  std::vector<Pos> pos_;
  std::int32_t minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  int cols_ = 0, bands_ = 0;
  Layer layers_[2];  // red nodes, then the others
  std::vector<std::int32_t> outliers_;
  // While building: each agent's bucket * 2 + its layer (-1 for outliers),
  // and per layer where the next agent of each bucket goes.
  std::vector<std::int32_t> bucket_;
  std::vector<std::int32_t> fill_[2];
  // The build's scratch, kept for the next step (banded_build.cpp).
  struct BuildScratch {
    // One list part's extent of the banded agents, and how many lie beyond.
    struct Extent {
      std::int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
      std::int32_t outliers = 0;
    };
    std::vector<Extent> extents;
    std::vector<std::int32_t> stretchOfBand, sent, stretchBegin, staged, totals;
  } build_;
  std::vector<BondingPlan> plans_;
  BondingScratch bonding_;
  PartnerTally tally_;
};

}  // namespace mp
