// The plate: all simulation state behind the window, the grid operations, the
// step and the user commands. The window mirrors its controls, labels and
// colour and shows ImagePaint; everything a user can do is a call here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/agent_list.h"
#include "raster/canvas.h"
#include "model/cells.h"
#include "raster/link_painter.h"
#include "search/banded_index.h"

namespace mp {

struct ScrollBarModel {
  int Min, Max, Position, LargeChange;
};

enum class ScrollBarId { Radius, MinDist, DistGelb, DistBlau };

struct ControlRect {
  int Left, Top, Width, Height;
};

// Counters for the monitors, kept current by the commands and the step.
struct PlateStats {
  std::int64_t Steps = 0;
  int Red = 0, Blue = 0, Yellow = 0;
  std::int64_t Bonds = 0;  // entries in all Links
};

class Plate {
 public:
  Plate();
  ~Plate();
  Plate(const Plate&) = delete;
  Plate& operator=(const Plate&) = delete;

  // --- controls the core reads, and the texts and colour the window mirrors
  ControlRect ImagePaintRect{8, 8, 777, 450};
  ScrollBarModel ScrollBar1{0, 200, 0, 1};
  ScrollBarModel ScrollBar_MinDist{1, 50, 10, 1};
  ScrollBarModel ScrollBar_DistGelb{5, 100, 30, 5};
  ScrollBarModel ScrollBar_DistBlau{5, 100, 30, 5};
  bool CheckB_Zellen = true;
  std::string Label2 = "0000", Label_Radius = "____", Label_MinDist = "____";
  std::string LabelInterakt = "____", Label_Sichtfeld = "____";
  TColor WindowColor = clSilver;

  // --- plate state
  TAgentList Agents;
  TAgent* NewAgent = nullptr;
  std::int32_t GridCols = 0, GridRows = 0;
  std::vector<std::vector<std::unique_ptr<TCell>>> Cells;
  std::vector<std::vector<std::int32_t>> FieldSums;
  TBitmap FrameBitmap;
  std::vector<Pos> PosSnapshot;
  std::int32_t BoundLeft = 0, BoundTop = 0, BoundRight = 0, BoundBottom = 0;
  std::int32_t MouseX = 0, MouseY = 0, MouseRadius = 0, MinDist = 0;
  bool Paused = false;
  std::int32_t ForceSign = 1;

  // Bond lines from which painting them back to front pays (about 10,000
  // agents from "Create Pts"); below, drawing them all in row bands is faster.
  std::int64_t DenseWeb = 500000;

  // Scan every pair instead of using the spatial index, and draw every bond
  // line in list order: the same results, slower.
  bool UseReference = false;

  // --- life cycle
  void FormCreate();
  void FormDestroy();
  // Back to the start-up state of the simulation: no agents, cells and field
  // at 0, the count label and step counter at their start, the generator at
  // its start. What the user set stays: scroll bars and their labels, the
  // check box, pause and the window's colour, the force, the mouse.
  void Reset();

  // --- grid operations
  static std::int32_t CellIndexOf(std::int32_t p);
  bool OnGrid(std::int32_t col, std::int32_t row) const {
    return col >= 0 && col <= GridCols - 1 && row >= 0 && row <= GridRows - 1;
  }
  void CreateCells(TCanvas& canvas);
  void StampKinds();
  void ComputeField();
  void FieldAt(int row, int col);
  void RenderCells(TCanvas& canvas);
  void DrawCellsOnce(TCanvas& canvas);

  // --- drawing and the step
  void DrawAgents(TCanvas& canvas);
  void ApplicationEvents1Idle(bool& Done);
  // The five phases of one step, whether paused or not.
  void Step();
  void UpdateNeighbours();
  void MoveAgents();
  void DrawLinks();

  // --- user commands
  void ImagePaintMouseMove(std::int32_t x, std::int32_t y);
  void ImagePaintClick();
  void Button_CreateClick();
  void ButtonCreateBClick();
  void ButtonCreateYClick();
  void Button_DeleteClick();
  void ButtonPauseClick();
  void Button2MouseUp();
  void ScrollBar1Change();
  void ScrollBar_MinDistChange();
  void ScrollBar_DistGelbChange();
  void ScrollBar_DistBlauChange();

  // The user moves a scroll bar: the position is clamped into its range and the
  // change handler runs only when the position actually changes.
  void UserMovesScrollBar(ScrollBarId bar, int position);
  ScrollBarModel& ScrollBar(ScrollBarId bar);

  // --- the visible plate image; its bitmap appears on first use
  TCanvas& ImagePaintCanvas();
  const TBitmap& ImagePaintBitmap() { ImagePaintCanvas(); return imagePaint_; }
  // Bumped whenever the visible image is drawn on, so the window repaints.
  std::uint64_t ImageVersion = 0;

  const PlateStats& Stats() const { return stats_; }

 private:
  template <typename KindOf>
  void CreateRandomAgents(int count, KindOf kindOf);
  void CountAgent(std::int32_t kind, int delta);
  // Entries in all Links; stale, when given, tells whether one lies beyond the list.
  std::int64_t CountLinks(bool* stale = nullptr) const;
  void HoldBack(TAgent& a);
  void SettleRedPartners();
  void LeavePen(TCanvas& canvas);
  void QueueLines(std::int32_t i, int part, std::vector<LinkPainter::Op>& edges);
  bool DrawnBack(std::int32_t i, std::int32_t l) const;
  void DrawLinksInOrder();
  void DrawLinksInBands();
  void DrawLinksBackToFront();
  void CoveredByDiscs();

  static constexpr std::size_t kLineBatch = 1 << 15;
  // Lists that two threads fill side by side, one each.
  Apart<std::vector<LinkPainter::Op>> partOps_[2], partEdges_[LinkPainter::kParts];
  Apart<std::vector<LinkPainter::Run>> covered_[2];
  std::vector<LinkPainter::Op> edgeOps_;
  std::vector<std::uint8_t> outer_;  // per agent: off the painter's inner rectangle
  LinkPainter painter_;

  TBitmap imagePaint_;
  bool imagePaintUsed_ = false;
  NeighbourIndex index_;
  // Per-step copies of what the interaction and link phases read of every agent.
  std::vector<std::uint8_t> scanFlags_;
  std::vector<std::uint8_t> holdFlags_;
  std::vector<std::int32_t> kinds_, attach_;
  std::vector<TColor> colors_;
  std::vector<ScanPlan> plans_;
  std::vector<std::int32_t> partnerBonds_, lastPartner_;
  std::vector<std::int32_t> weights_;  // per cell: what its kind adds to the field
  struct DiscDraw {
    TAgent::Disc box;
    TColor pen, brush;
    int penWidth;
  };
  std::vector<DiscDraw> discs_;
  // Per half of the list and row band: the discs that reach the band.
  Apart<std::array<std::vector<std::int32_t>, 2>> bandDiscs_[2];
  bool inStep_ = false;  // the copies above describe the step under way
  PlateStats stats_;
};

}  // namespace mp
