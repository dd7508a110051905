// Plate life cycle, settings, the visible image and drawing all agents.
#include "plate/plate.h"

#include <algorithm>

#include "model/parallel.h"
#include "raster/agent_discs.h"
#include "raster/bond_lines.h"
#include "raster/cell_drawing.h"
#include "search/banded_index.h"
#include "search/neighbour_search.h"

namespace mp {

Plate::Plate()
    : search_(std::make_unique<BandedIndex>()),
      inOrderLines_(std::make_unique<InOrderLines>()),
      bandedLines_(std::make_unique<BandedLines>()),
      backToFrontLines_(std::make_unique<BackToFrontLines>()),
      discs_(std::make_unique<DiscDrawer>()) {}

Plate::~Plate() {
  Agents.SetCount(0);  // frees from the last position down
}

void Plate::Start() {
  Paused = false;
  Grid.Create(static_cast<int>(RoundHalfEven(kImageWidth / 10.0L)), static_cast<int>(RoundHalfEven(kImageHeight / 10.0L)));
  Wrap = {kImageLeft - 5, kImageTop - 5, kImageWidth - 5, kImageHeight - 5};  // right and bottom from the size alone
  Frame.SetWidth(kImageWidth);
  Frame.SetHeight(kImageHeight);
  Canvas& canvas = Frame.GetCanvas();
  canvas.BrushColor = kGreen;
  canvas.Rectangle(10, 10, Frame.Width(), Frame.Height());
  for (int i = 0; i < Grid.Rows(); ++i)
    for (int j = 0; j < Grid.Cols(); ++j) DrawCell(canvas, Grid.At(i, j));
}

void Plate::Reset() {
  const bool paused = Paused;
  Agents.SetCount(0);
  // What the steps kept for themselves goes too: after running out of memory
  // it is what should be given back.
  UseReference(reference_);
  bandedLines_ = std::make_unique<BandedLines>();
  backToFrontLines_ = std::make_unique<BackToFrontLines>();
  discs_ = std::make_unique<DiscDrawer>();
  Copies = StepCopies();
  Frame.GetCanvas() = Canvas(Frame);
  Start();
  Paused = paused;
  countShown_ = false;
  longestList_ = 0;
  stats_ = {};
  ForgetDrawnDiscs();
  generator_ = seed_;
  if (imageUsed_) {
    // Same size, same pixels' home: the window keeps pointing at them.
    image_.SetWidth(image_.Width());
    image_.GetCanvas() = Canvas(image_);
  }
  ++ImageVersion;
}

void Plate::SetSeed(std::uint32_t seed) {
  seed_ = seed;
  generator_ = seed;
}

void Plate::UseReference(bool on) {
  // Lists the old search left deferred are filled before it goes.
  for (int i = 0; i < Agents.Count(); ++i) Agents.Get(i)->Neighbours.Materialise();
  reference_ = on;
  if (on) search_ = std::make_unique<AllPairsSearch>();
  else search_ = std::make_unique<BandedIndex>();
}

const Setting& Plate::Get(SettingId id) const { return settings_[static_cast<int>(id)]; }

void Plate::Set(SettingId id, int value) {
  Setting& s = settings_[static_cast<int>(id)];
  const int clamped = std::clamp(value, s.Min, s.Max);
  if (clamped == s.Value) return;
  s.Value = clamped;
  ApplySetting(id);
}

int* Plate::RedrawFromOf(const Canvas& canvas) {
  if (&canvas.GetBitmap() == &Frame) return &frameRedrawFrom_;
  if (imageUsed_ && &canvas.GetBitmap() == &image_) return &imageRedrawFrom_;
  return nullptr;
}

void Plate::RenderCells(Canvas& canvas) {
  if (int* from = RedrawFromOf(canvas)) *from = 0;  // the cells cover every disc
  const bool regular = Grid.Publish();
  if (regular && &canvas.GetBitmap() == &Frame) DrawRegularCells(canvas, Grid, parallel::FramePasses(Agents.Count()));
  else DrawCells(canvas, Grid, Frame.Width(), Frame.Height());
}

void Plate::DrawAgents(Canvas& canvas) {
  const int changed = discs_->Draw(canvas, Agents);
  // A colour changed here no longer matches its disc anywhere else.
  imageRedrawFrom_ = std::min(imageRedrawFrom_, changed);
  frameRedrawFrom_ = std::min(frameRedrawFrom_, changed);
  if (int* from = RedrawFromOf(canvas)) *from = changed;
}

void Plate::DrawAddedAgents() {
  // A creation then costs what it adds, not the whole plate; the reference
  // draws them all, as a creation always did.
  const int from = reference_ ? 0 : std::min(imageRedrawFrom_, Agents.Count());
  imageRedrawFrom_ = discs_->Draw(ImageCanvas(), Agents, from);
  frameRedrawFrom_ = std::min(frameRedrawFrom_, imageRedrawFrom_);
  ++ImageVersion;
}

void Plate::DrawBondLines(const StepCopies* step) {
  // A link beyond the list makes the drawing in list order fail part way,
  // which only that drawing reproduces.
  bool stale = false;
  const std::int64_t links = CountLinks(&stale, step);
  BondLineDrawer* drawer = reference_ || stale         ? static_cast<BondLineDrawer*>(inOrderLines_.get())
                           : links < BackToFrontFrom ? static_cast<BondLineDrawer*>(bandedLines_.get())
                                                     : static_cast<BondLineDrawer*>(backToFrontLines_.get());
  BondLineInput in{Agents, Copies.Positions};
  if (step) {
    in.Step = step;
    in.Plans = search_->Plans();
  }
  drawer->Draw(Frame, in);
  frameRedrawFrom_ = 0;
  stats_.Bonds = links;
}

Canvas& Plate::ImageCanvas() {
  if (!imageUsed_) {
    imageUsed_ = true;
    image_.SetWidth(kImageWidth);
    image_.SetHeight(kImageHeight);
  }
  return image_.GetCanvas();
}

}  // namespace mp
