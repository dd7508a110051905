// Exact spatial index for the neighbour scans of one step. Agents are sorted
// into square buckets (32 or 64 pixels); a scan walks rings of buckets outward only as far as a
// nearer or attachable agent can still lie. Agents too far from the plate for
// the bucket grid are scanned against everyone, as the all-pairs scan does.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "neighbour_array.h"

namespace mp {

class TAgentList;
class TAgent;

struct Pos {
  std::int32_t X, Y;
};

// What the bonding pass of a scanned agent needs besides its red neighbours.
struct ScanPlan {
  std::int32_t Kicks;   // neighbours before the first red one (all, if none is red)
  std::int32_t Leader;  // whom an attacher follows
};

class NeighbourIndex : public NeighbourSource {
 public:
  // Runs the scan half of the neighbour check for every agent whose flag is
  // set: NearestDist and CurDist as the all-pairs scan leaves them, Neighbours
  // deferred to this index, the red neighbours in ascending order in Links
  // (which the bonding pass would append), and plans[i]. pos[i] is agent i's
  // position and kinds[i] its kind; the index keeps a copy of the positions
  // until the next call, to fill deferred arrays.
  void ScanAll(const TAgentList& list, const std::vector<Pos>& pos, const std::vector<std::uint8_t>& flags,
               std::span<const std::int32_t> kinds, std::vector<ScanPlan>& plans);

  void FillNeighbours(std::int32_t index, std::int32_t attach, std::vector<std::int32_t>& out) const override;

 private:
  struct Nearest;
  void Build();
  // Calls found(j) for every other agent nearer than attach, in no particular
  // order; with nearest given, also finds the nearest agent below 1000.
  template <typename Found>
  void Walk(std::int32_t index, std::int32_t attach, Nearest* nearest, Found&& found) const;
  void ScanOne(TAgent& a, std::int32_t index, std::span<const std::int32_t> kinds, ScanPlan& plan) const;

  int shift_ = 5;  // bucket edge 2^shift_ pixels, wider for sparse plates
  static constexpr std::int32_t kReach = 4096;  // bucketed area: |x|, |y| below this

  std::vector<Pos> pos_;
  std::int32_t originX_ = 0, originY_ = 0;
  int cols_ = 0, rows_ = 0;
  std::vector<std::int32_t> bucketOf_;  // per agent; -1 for an outlier
  std::vector<std::int32_t> start_;     // bucket b holds entries start_[b] .. start_[b+1]-1
  std::vector<std::int32_t> entryIndex_;
  std::vector<std::int32_t> entryX_, entryY_;
  static constexpr std::int32_t kBulk = 64;
  std::vector<std::int32_t> outliers_;
  std::vector<std::int32_t> scratchFill_;
  mutable std::vector<std::uint64_t> fillBits_;
};

}  // namespace mp
