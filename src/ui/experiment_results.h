// An experiment's results as they come in: each finished run's CSV rows
// (the runner's, as text) and their numbers, and what the chart shows of
// them: a measure per run, and its mean and standard deviation over the runs
// that share a setting's value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace experiment {

class Results {
 public:
  explicit Results(const std::string& header);  // the CSV's first line, without its line break
  const std::vector<std::string>& Columns() const { return columns_; }
  int Column(const std::string& name) const;  // -1 when none
  // A finished run's rows, as the runner writes them.
  void Add(std::int64_t run, const std::string& rows);
  std::size_t Runs() const { return rows_.size(); }
  const std::map<std::int64_t, std::vector<std::vector<double>>>& Numbers() const { return numbers_; }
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
  std::map<std::int64_t, std::string> rows_;
  std::map<std::int64_t, std::vector<std::vector<double>>> numbers_;
};

}  // namespace experiment
