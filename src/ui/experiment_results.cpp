/*
 * Keeps each finished run twice, as the CSV text it came in and as numbers, so the export returns
 * the text unchanged and the measures need no parsing. Add fills both; Points takes one measure
 * per run through Measure, and Groups condenses the points to mean and deviation. Both stores are
 * sorted by run, so the order of arrival does not show in the output.
 */
#include "experiment_results.h"

#include <cmath>
#include <sstream>

namespace experiment {

namespace {

// Splits at each comma, without regard to quotes. An empty cell at the end is dropped: "1,2,"
// gives two cells.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

// The CSV's words as numbers: the field switch's "on"/"off" as 1 and 0.
double Number(const std::string& cell) {
  if (cell == "on") return 1;
  if (cell == "off") return 0;
  // Reading stops at the first character that is not part of the number, so "12" followed by a CR
  // is still 12. Text that is no number gives 0.
  return std::strtod(cell.c_str(), nullptr);
}

}  // namespace

// The CSV's lines end in CR LF: the last column's name stops before it.
Results::Results(const std::string& header)
    : header_(header), columns_(Cells(header.substr(0, header.find_last_not_of('\r') + 1))) {}

int Results::Column(const std::string& name) const {
  for (std::size_t k = 0; k < columns_.size(); ++k)
    if (columns_[k] == name) return static_cast<int>(k);
  return -1;
}

void Results::Add(std::int64_t run, const std::string& rows) {
  rows_[run] = rows;
  std::vector<std::vector<double>>& numbers = numbers_[run];
  std::stringstream in(rows);
  for (std::string line; std::getline(in, line);) {
    std::vector<double> row;
    for (const std::string& cell : Cells(line)) row.push_back(Number(cell));
    numbers.push_back(std::move(row));
  }
}

std::string Results::Csv() const {
  // The header still has its CR, which only the column names drop, so adding LF restores the
  // line's end. The rows bring their own line breaks.
  std::string csv = header_ + "\n";
  for (const auto& [run, rows] : rows_) csv += rows;
  return csv;
}

double Results::Measure(std::int64_t run, int column, int last) const {
  const auto found = numbers_.find(run);
  // An unknown run, a run without rows and the -1 of Column give NAN. Any other column must lie
  // within the rows' width.
  if (found == numbers_.end() || found->second.empty() || column < 0) return NAN;
  const std::vector<std::vector<double>>& rows = found->second;
  // Held between 1 and the number of rows. Of five rows, last 3 averages the final three, last 10
  // all five, and last 0 only the final one.
  const std::size_t n = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(std::max(last, 1)));
  double sum = 0;
  for (std::size_t k = rows.size() - n; k < rows.size(); ++k) sum += rows[k][static_cast<std::size_t>(column)];
  return sum / static_cast<double>(n);
}

std::vector<Results::Point> Results::Points(int xColumn, int yColumn, int column, int last) const {
  std::vector<Point> points;
  for (const auto& [run, rows] : numbers_) {
    if (rows.empty()) continue;
    const std::vector<double>& first = rows.front();
    // The settings come from the run's first row; a column of -1 gives 0.
    points.push_back({run, xColumn >= 0 ? first[static_cast<std::size_t>(xColumn)] : 0.0,
                      yColumn >= 0 ? first[static_cast<std::size_t>(yColumn)] : 0.0, Measure(run, column, last)});
  }
  return points;
}

std::vector<Results::Group> Results::Groups(const std::vector<Point>& points) {
  // Values are grouped only when exactly equal, and the map's order makes the groups ascend by x,
  // then y.
  std::map<std::pair<double, double>, std::vector<double>> by;
  for (const Point& p : points) by[{p.x, p.y}].push_back(p.measure);
  std::vector<Group> groups;
  for (const auto& [at, values] : by) {
    double sum = 0;
    for (const double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    // Divides by one less than the count, so a single run is set to 0 instead of 0 / 0. For 2, 4
    // and 6 the mean is 4, the squares sum to 8, and the root of 8 / 2 is 2.
    const double deviation = values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0.0;
    groups.push_back({at.first, at.second, mean, deviation, static_cast<int>(values.size())});
  }
  return groups;
}

}  // namespace experiment
