// A series kept in memory for a later export: one row after every so many
// steps, in the runner's `record` columns. Rows are kept as numbers (72
// bytes each) and bounded: when full, nothing more is kept until a larger
// interval thins what is there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mp {

class Plate;
struct ClusterSummary;

struct SeriesValues {
  std::int64_t step = 0, bonds = 0;
  std::uint32_t seed = 0;
  std::int32_t agents = 0, red = 0, blue = 0, yellow = 0, bondedBlue = 0, bondedYellow = 0;
  std::int16_t mouseRadius = 0, minDistance = 0, yellowDistance = 0, blueDistance = 0;
  std::int8_t cells = 0, paused = 0, force = 0;
  std::int32_t clusters = 0, largest = 0, clustered = 0;
};

SeriesValues SeriesValuesOf(const Plate& plate, const ClusterSummary& clusters);
// The values as numbers, in the order of the header's columns.
std::array<std::int64_t, 19> SeriesNumbers(const SeriesValues& values);
// The CSV row of the values, with its "\r\n".
std::string SeriesRow(const SeriesValues& values);

class SeriesStore {
 public:
  static constexpr std::size_t kDefaultLimit = 10'000'000;
  explicit SeriesStore(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  // Whether the row after this step is kept (its step is a multiple of the interval).
  bool Due(std::int64_t step) const { return step % every_ == 0 && !Full(); }
  void Add(const SeriesValues& values);
  bool Full() const { return rows_.size() >= limit_; }
  void Clear() { rows_.clear(); }

  std::int64_t Every() const { return every_; }
  // A new interval; a larger one thins the rows kept to its multiples.
  void SetEvery(std::int64_t every);
  std::size_t Rows() const { return rows_.size(); }
  std::size_t Limit() const { return limit_; }
  // A new bound; rows beyond it go, the latest first.
  void SetLimit(std::size_t limit) {
    limit_ = limit;
    if (rows_.size() > limit_) rows_.resize(limit_);
  }
  const std::vector<SeriesValues>& Values() const { return rows_; }
  // The header and every row kept.
  std::string Csv() const;

 private:
  std::size_t limit_;
  std::int64_t every_ = 1;
  std::vector<SeriesValues> rows_;
};

}  // namespace mp
