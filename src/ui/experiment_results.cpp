/*
 * Keeps the numbers of finished runs in a map keyed by run, so runs may come in any order and are
 * read back in run order. Add turns a run's CSV text into whole numbers; Csv, Measure and Points
 * read them, and Groups condenses what Points gives. kept_ counts the numbers of all runs in the
 * map, so code that adds or removes rows must change both together, or Add's bound no longer
 * holds.
 */
#include "experiment_results.h"

#include <cmath>
#include <sstream>

namespace experiment {

namespace {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

// The CSV's words as numbers: the field switch's "on"/"off" as 1 and 0.
std::int64_t Number(const std::string& cell) {
  if (cell == "on") return 1;
  if (cell == "off") return 0;
  return std::strtoll(cell.c_str(), nullptr, 10);
}

}  // namespace

// The CSV's lines end in CR LF: the last column's name stops before it.
Results::Results(const std::string& header, std::size_t mostNumbers)
    : header_(header), columns_(Cells(header.substr(0, header.find_last_not_of('\r') + 1))),
      cellsColumn_(Column("set_cells")), most_(mostNumbers) {}

// The constructor calls this to set cellsColumn_, so columns_ has to stay declared, and so
// initialised, before that member.
int Results::Column(const std::string& name) const {
  for (std::size_t k = 0; k < columns_.size(); ++k)
    if (columns_[k] == name) return static_cast<int>(k);
  return -1;
}

bool Results::Add(std::int64_t run, const std::string& rows) {
  RunRows numbers;
  numbers.columns = columns_.size();
  std::stringstream in(rows);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> cells = Cells(line);
    // Short lines are filled up with 0 and extra cells dropped, so cells holds a multiple of
    // columns and operator[] finds row r at r * columns.
    for (std::size_t k = 0; k < numbers.columns; ++k) numbers.cells.push_back(k < cells.size() ? Number(cells[k]) : 0);
  }
  if (kept_ + numbers.cells.size() > most_) return false;
  kept_ += numbers.cells.size();
  numbers_[run] = std::move(numbers);
  return true;
}

void Results::DropFrom(std::int64_t run) {
  // The body subtracts the size before the loop's step erases the entry that holds it.
  for (auto it = numbers_.lower_bound(run); it != numbers_.end(); it = numbers_.erase(it)) kept_ -= it->second.cells.size();
}

std::string Results::Csv() const {
  // A CR at the header's end was cut for columns_ only; header_ still has it, so this line then
  // ends in CR LF as the rows do.
  std::string csv = header_ + "\n";
  for (const auto& [run, rows] : numbers_)
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t k = 0; k < rows.columns; ++k) {
        if (k > 0) csv += ',';
        const std::int64_t v = rows[r][k];
        csv += static_cast<int>(k) == cellsColumn_ ? (v ? "on" : "off") : std::to_string(v);
      }
      csv += "\r\n";
    }
  return csv;
}

double Results::Measure(std::int64_t run, int column, int last) const {
  const auto found = numbers_.find(run);
  if (found == numbers_.end() || found->second.empty() || column < 0) return NAN;
  const RunRows& rows = found->second;
  // last is held between 1 and the rows there are: of 3 rows, last 5 averages 3 and last 0 takes
  // one.
  const std::size_t n = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(std::max(last, 1)));
  double sum = 0;
  for (std::size_t k = rows.size() - n; k < rows.size(); ++k)
    sum += static_cast<double>(rows[k][static_cast<std::size_t>(column)]);
  return sum / static_cast<double>(n);
}

std::vector<Results::Point> Results::Points(int xColumn, int yColumn, int column, int last) const {
  std::vector<Point> points;
  for (const auto& [run, rows] : numbers_) {
    if (rows.empty()) continue;
    const std::span<const std::int64_t> first = rows[0];
    points.push_back({run, xColumn >= 0 ? static_cast<double>(first[static_cast<std::size_t>(xColumn)]) : 0.0,
                      yColumn >= 0 ? static_cast<double>(first[static_cast<std::size_t>(yColumn)]) : 0.0,
                      Measure(run, column, last)});
  }
  return points;
}

std::vector<Results::Group> Results::Groups(const std::vector<Point>& points) {
  std::map<std::pair<double, double>, std::vector<double>> by;
  for (const Point& p : points) by[{p.x, p.y}].push_back(p.measure);
  std::vector<Group> groups;
  for (const auto& [at, values] : by) {
    double sum = 0;
    for (const double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (const double v : values) squares += (v - mean) * (v - mean);
    // Measures 2, 4 and 6 have the mean 4 and squares 8, so sqrt(8 / 2) = 2; one run alone would
    // divide by 0.
    const double deviation = values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0.0;
    groups.push_back({at.first, at.second, mean, deviation, static_cast<int>(values.size())});
  }
  return groups;
}

}  // namespace experiment
