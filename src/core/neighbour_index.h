// Exact spatial index for the neighbour scans of one step. Agents are sorted
// into square buckets (32 or 64 pixels); a scan walks rings of buckets outward only as far as a
// nearer or attachable agent can still lie. Agents too far from the plate for
// the bucket grid are scanned against everyone, as the all-pairs scan does.
#pragma once

#include <cstdint>
#include <vector>

namespace mp {

class TAgentList;
class TAgent;

struct Pos {
  std::int32_t X, Y;
};

class NeighbourIndex {
 public:
  // Runs the scan half of the neighbour check for every agent whose flag is
  // set, leaving exactly what the all-pairs scan leaves. pos[i] is agent i's
  // position; positions must not change until the scans are done.
  void ScanAll(const TAgentList& list, const std::vector<Pos>& pos, const std::vector<std::uint8_t>& flags);

 private:
  void Build(const std::vector<Pos>& pos);
  void Scan(TAgent& a, std::int32_t index, const TAgentList& list, const std::vector<Pos>& pos,
            std::vector<std::uint64_t>& bits, std::vector<std::int32_t>& found) const;

  int shift_ = 5;  // bucket edge 2^shift_ pixels, wider for sparse plates
  static constexpr std::int32_t kReach = 4096;  // bucketed area: |x|, |y| below this

  std::int32_t originX_ = 0, originY_ = 0;
  int cols_ = 0, rows_ = 0;
  std::vector<std::int32_t> bucketOf_;  // per agent; -1 for an outlier
  std::vector<std::int32_t> start_;     // bucket b holds entries start_[b] .. start_[b+1]-1
  std::vector<std::int32_t> entryIndex_;
  std::vector<std::int32_t> entryX_, entryY_;
  static constexpr std::int32_t kBulk = 64;
  std::vector<std::int32_t> outliers_;
  std::vector<std::int32_t> scratchFill_;
};

}  // namespace mp
