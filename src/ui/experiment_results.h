// An experiment's results as they come in: each finished run's rows as the
// numbers they are (every column is a whole number; the CSV's text is made
// from them again, the runner's byte for byte), kept once and within a bound,
// and what the chart shows of them: a measure per run, and its mean and
// standard deviation over the runs that share a setting's value.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace experiment {

class Results {
 public:
  // The most numbers kept (256 MiB of them): an experiment that would hold
  // more keeps its runs up to there and says so.
  static constexpr std::size_t kMostNumbers = std::size_t{1} << 25;
  // header: the CSV's first line, without its line break.
  explicit Results(const std::string& header, std::size_t mostNumbers = kMostNumbers);
  const std::vector<std::string>& Columns() const { return columns_; }
  int Column(const std::string& name) const;  // -1 when none
  // A finished run's rows, as the runner writes them; false, with nothing
  // kept, when they would pass kMostNumbers.
  bool Add(std::int64_t run, const std::string& rows);
  // Forgets run and every later one: what is kept stays the first runs.
  void DropFrom(std::int64_t run);
  std::size_t Runs() const { return numbers_.size(); }
  std::size_t Kept() const { return kept_; }
  // A run's rows, row after row: rows[k][column].
  struct RunRows {
    std::size_t columns = 0;
    std::vector<std::int64_t> cells;
    std::size_t size() const { return columns ? cells.size() / columns : 0; }
    bool empty() const { return cells.empty(); }
    std::span<const std::int64_t> operator[](std::size_t row) const { return {cells.data() + row * columns, columns}; }
  };
  const std::map<std::int64_t, RunRows>& Numbers() const { return numbers_; }
  // The CSV: the header and every finished run's rows in run order (the
  // runner's file, once every run has come in).
  std::string Csv() const;

  // A run's measure: column's value in its last row (last 1), or its mean
  // over its last `last` rows.
  double Measure(std::int64_t run, int column, int last) const;
  struct Point {
    std::int64_t run;
    double x, y, measure;  // y: a second setting's value, 0 without one
  };
  std::vector<Point> Points(int xColumn, int yColumn, int column, int last) const;
  struct Group {
    double x, y, mean, deviation;  // deviation: the sample standard deviation (0 for one run)
    int runs;
  };
  // The points grouped by (x, y) in ascending order.
  static std::vector<Group> Groups(const std::vector<Point>& points);

 private:
  std::string header_;
  std::vector<std::string> columns_;
  int cellsColumn_ = -1;  // set_cells, written on/off
  std::size_t most_, kept_ = 0;
  std::map<std::int64_t, RunRows> numbers_;
};

}  // namespace experiment
