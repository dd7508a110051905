// The field under the plate: a grid of cells of 10 pixels. Each step the
// cells under the agents are stamped with the agents' kinds, every inner cell
// sums its 3 x 3 neighbourhood (-55 for each blue-stamped cell, +50 for each
// yellow-stamped one), and publishing makes each sum the cell's state and
// colour, which the next step's gate reads.
#pragma once

#include <cstdint>
#include <vector>

#include "model/numerics.h"

namespace mp {

class AgentList;

struct Cell {
  std::int32_t positionX = 0, positionY = 0, size = 0;  // the centre and half the side
  std::int32_t fillColor = 0;
  std::int32_t state = 0;  // a kind while stamped, the published field value after
};

class CellGrid {
 public:
  // Cells at their places (centre j * 10 + 5, i * 10 + 5, half side 6), all 0.
  void Create(int cols, int rows);
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  Cell& At(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  std::int32_t& Sum(int row, int col) { return sums_[Index(row, col)]; }
  std::int32_t Sum(int row, int col) const { return sums_[Index(row, col)]; }

  // The cell column (or row) of a pixel: (p - 5) / 10 rounded half to even.
  static std::int32_t IndexOf(std::int32_t p);
  bool OnGrid(std::int32_t col, std::int32_t row) const { return col >= 0 && col < cols_ && row >= 0 && row < rows_; }

  // Each agent on the grid stamps its kind into the cell under it, in list order.
  void StampKinds(const AgentList& agents);
  // The sums of every inner cell, from the stamped states.
  void ComputeField();
  // The sum of one inner cell, as the field defines it.
  void FieldAt(int row, int col);
  // Each cell takes its sum as state and its colour from it (blue below 0,
  // yellow above); the sums go back to 0. Tells whether every cell still sits
  // at its place, so the grid can be drawn in one pass.
  bool Publish();

 private:
  std::size_t Index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
  }

  int cols_ = 0, rows_ = 0;
  std::vector<Cell> cells_;
  std::vector<std::int32_t> sums_;
  std::vector<std::int32_t> weights_;  // per cell: what its stamp adds to the sums
  std::vector<std::uint8_t> stamps_;   // per part of the list and cell: the kind stamped + 1, or 0
};

}  // namespace mp
