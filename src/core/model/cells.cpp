/*
 * Turns agent positions into a coloured field on a grid, one step at a time. StampKinds writes
 * kinds into the cell states, ComputeField (or FieldAt for one cell) adds up weights around each
 * inner cell, and Publish moves the sums into the same states. The order matters because state
 * holds a kind before Publish and a field value after it.
 */
#include "model/cells.h"

#include <algorithm>

#include "model/agent_list.h"
#include "model/parallel_for.h"

namespace mp {

namespace {

// Red is 0, like an empty cell, and weighs nothing. A cell not stamped this step still holds its
// last published value, a sum of -55s and 50s; being a multiple of 5, it can't be mistaken for
// kind 1 or 2.
std::int32_t WeightOf(std::int32_t state) {
  return state == static_cast<std::int32_t>(AgentKind::Blue) ? -55 : state == static_cast<std::int32_t>(AgentKind::Yellow) ? 50 : 0;
}

}  // namespace

void CellGrid::Create(int cols, int rows) {
  cols_ = std::max(cols, 0);
  rows_ = std::max(rows, 0);
  cells_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), Cell{});
  sums_.assign(cells_.size(), 0);
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < cols_; ++j) At(i, j) = Cell{j * 10 + 5, i * 10 + 5, 6, 0, 0};
}

// Widened before the subtraction so the lowest p can't overflow. Ties go to the even index: 10
// gives 0.5 and cell 0, 20 gives 1.5 and cell 2.
std::int32_t CellGrid::IndexOf(std::int32_t p) {
  return static_cast<std::int32_t>(RoundedTenth(static_cast<std::int64_t>(p) - 5));
}

void CellGrid::StampKinds(const AgentList& agents) {
  const int n = agents.Count();
  const int parts = parallel::ListParts(n);
  if (parts < 2) {
    for (int i = 0; i < n; ++i) {
      const Agent& a = *agents.Get(i);
      const std::int32_t col = IndexOf(a.x), row = IndexOf(a.y);
      if (OnGrid(col, row)) At(row, col).state = static_cast<std::int32_t>(a.kind);
    }
    return;
  }
  // Consecutive parts of the list stamp side by side, each into a grid of its
  // own (0: no agent there); a cell takes the stamp of the last part that
  // has one, as stamping in list order leaves it.
  const std::size_t size = cells_.size();
  stamps_.assign(size * static_cast<std::size_t>(parts), 0);
  parallel::ForParts(parts, true, [&](int p) {
    std::uint8_t* mine = stamps_.data() + size * static_cast<std::size_t>(p);
    for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i) {
      const Agent& a = *agents.Get(i);
      const std::int32_t col = IndexOf(a.x), row = IndexOf(a.y);
      if (OnGrid(col, row)) mine[Index(row, col)] = static_cast<std::uint8_t>(static_cast<int>(a.kind) + 1);
    }
  });
  // Searching from the last part down, the first stamp found wins; a cell without one keeps its
  // state.
  for (std::size_t k = 0; k < size; ++k)
    for (std::size_t p = static_cast<std::size_t>(parts); p-- > 0;)
      if (const std::uint8_t kind = stamps_[k + size * p]) {
        cells_[k].state = kind - 1;
        break;
      }
}

void CellGrid::ComputeField() {
  // Each cell's weight once, in a flat grid: every sum reads nine of them.
  weights_.resize(cells_.size());
  for (std::size_t k = 0; k < cells_.size(); ++k) weights_[k] = WeightOf(cells_[k].state);
  const auto cols = static_cast<std::size_t>(cols_);
  for (int row = 1; row <= rows_ - 2; ++row) {
    const std::int32_t* above = weights_.data() + static_cast<std::size_t>(row - 1) * cols;
    const std::int32_t* here = above + cols;
    const std::int32_t* below = here + cols;
    std::int32_t* sums = sums_.data() + static_cast<std::size_t>(row) * cols;
    // Written as col + 1 < cols because cols is unsigned: cols - 1 would wrap on an empty grid.
    for (std::size_t col = 1; col + 1 < cols; ++col)
      sums[col] = above[col - 1] + above[col] + above[col + 1] + here[col - 1] + here[col] + here[col + 1] +
                  below[col - 1] + below[col] + below[col + 1];
  }
}

// Needs an inner cell: the neighbours are read without a bounds check.
void CellGrid::FieldAt(int row, int col) {
  std::int32_t sum = 0;
  for (int r = row - 1; r <= row + 1; ++r)
    for (int c = col - 1; c <= col + 1; ++c) sum += WeightOf(At(r, c).state);
  Sum(row, col) = sum;
}

bool CellGrid::Publish() {
  bool regular = true;
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < cols_; ++j) {
      Cell& c = At(i, j);
      std::int32_t& sum = Sum(i, j);
      c.state = sum;
      // Only the colour is clamped: nine blue cells give state -495 but blue 255.
      const std::int32_t v = std::clamp(c.state, -255, 255);
      c.fillColor = c.state < 0 ? static_cast<std::int32_t>(RGBColor(0, 0, -v))
                    : c.state > 0 ? static_cast<std::int32_t>(RGBColor(v, v, 0))
                                  : 0;
      sum = 0;
      regular = regular && c.positionX == j * 10 + 5 && c.positionY == i * 10 + 5 && c.size == 6;
    }
  }
  return regular;
}

}  // namespace mp
