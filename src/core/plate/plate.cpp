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
      discs_(std::make_unique<DiscDrawer>()) {
  for (const SettingInfo& s : Settings()) settings_[static_cast<int>(s.id)] = s.start;
}

Plate::Plate(HeadlessTag) : Plate() {
  paintEveryStep = false;
  Start();
}

Plate::~Plate() {
  agents_.SetCount(0);  // frees from the last position down
}

void Plate::Start() {
  paused_ = false;
  grid_.Create(static_cast<int>(RoundedTenth(kImageWidth)), static_cast<int>(RoundedTenth(kImageHeight)));
  wrap_ = {kWrapLeft, kWrapTop, kImageWidth - 5, kImageHeight - 5};  // right and bottom from the size alone
  frame_.SetWidth(kImageWidth);
  frame_.SetHeight(kImageHeight);
  Canvas& canvas = frame_.GetCanvas();
  canvas.brushColor = kGreen;
  canvas.Rectangle(10, 10, frame_.Width(), frame_.Height());
  for (int i = 0; i < grid_.Rows(); ++i)
    for (int j = 0; j < grid_.Cols(); ++j) DrawCell(canvas, grid_.At(i, j));
}

void Plate::Reset() {
  const bool paused = paused_;
  agents_.SetCount(0);
  ++linksVersion_;
  // What the steps kept for themselves goes too: after running out of memory
  // it is what should be given back.
  UseReference(reference_);
  bandedLines_ = std::make_unique<BandedLines>();
  backToFrontLines_ = std::make_unique<BackToFrontLines>();
  discs_ = std::make_unique<DiscDrawer>();
  copies_ = StepCopies();
  frame_.GetCanvas() = Canvas(frame_);
  unpainted_ = false;  // the frame and the image start again
  Start();
  paused_ = paused;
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
  ++imageVersion_;
}

void Plate::StartAfresh() {
  SetSeed(0);
  paused_ = false;
  forceSign_ = kDefaultForceSign;
  fieldOn_ = kDefaultFieldOn;
  mouseX_ = mouseY_ = 0;
  Reset();
  for (const SettingInfo& s : Settings()) Set(s.id, s.start.value);
}

void Plate::SetSeed(std::uint32_t seed) {
  seed_ = seed;
  generator_ = seed;
}

void Plate::UseReference(bool on) {
  PaintPending();  // the old search's plans go with it
  // Lists the old search left deferred are filled before it goes.
  for (int i = 0; i < agents_.Count(); ++i) agents_.Get(i)->neighbours.Materialise();
  reference_ = on;
  if (on) search_ = std::make_unique<AllPairsSearch>();
  else search_ = std::make_unique<BandedIndex>();
}

void Plate::Apply(SettingId id, int value) {
  Setting& s = settings_[static_cast<int>(id)];
  s.value = std::clamp(value, s.min, s.max);
  if (const auto changed = InfoOf(id).changed) changed(*this, s.value);
}

const Setting& Plate::Get(SettingId id) const { return settings_[static_cast<int>(id)]; }

void Plate::Set(SettingId id, int value) {
  Setting& s = settings_[static_cast<int>(id)];
  if (std::clamp(value, s.min, s.max) != s.value) Apply(id, value);  // a bar that does not move calls nothing
}

void Plate::PaintCells(Canvas& canvas) const {
  if (cellsRegular_ && &canvas.GetBitmap() == &frame_)
    DrawRegularCells(canvas, grid_, parallel::FramePasses(agents_.Count()));
  else
    DrawCells(canvas, grid_, frame_.Width(), frame_.Height());
}

BondLineDrawer& Plate::LineDrawer(bool stale) {
  // A link beyond the list makes the drawing in list order fail part way,
  // which only that drawing reproduces.
  if (reference_ || stale) return *inOrderLines_;
  if (stats_.bonds < backToFrontFrom) return *bandedLines_;
  return *backToFrontLines_;
}

void Plate::PaintFrame() { PaintFrame(search_->Plans()); }

void Plate::PaintFrame(std::span<const BondingPlan> plans) {
  PhaseClock clock;
  clock.Start();
  Canvas& canvas = frame_.GetCanvas();
  PaintCells(canvas);
  clock.Lap(profile_.cells);
  // The lines from where the agents stood, in the colours they had: one
  // step behind the discs.
  BondLineInput in{agents_, copies_.positions, copies_.colors, &copies_, plans};
  LineDrawer(false).Draw(frame_, in);
  clock.Lap(profile_.lines);
  discs_->Draw(canvas, agents_, copies_.colors);
  clock.Lap(profile_.discs);
}

void Plate::PaintFailedFrame() {
  PaintCells(frame_.GetCanvas());
  BondLineInput in{agents_, copies_.positions, copies_.colors, &copies_, search_->Plans()};
  LineDrawer(true).Draw(frame_, in);  // throws where it meets the link beyond the list
}

void Plate::Blit() {
  BitBlt(ImageBitmap().GetCanvas(), 0, 0, frame_.Width(), frame_.Height(), frame_.GetCanvas(), 0, 0,
         parallel::FramePasses(agents_.Count()));
}

void Plate::PaintPending() {
  if (!unpainted_) return;
  unpainted_ = false;
  const WorkThreads worth(parallel::ThreadsWorth(agents_.Count(), parallel::kAgentsPerPaintThread));
  PaintFrame();
  Blit();
}

void Plate::DrawAddedAgents() {
  // A creation then costs what it adds, not the whole plate; the reference
  // draws them all, as a creation always did. Each disc shows the colour its
  // agent had; then the agents take their kinds' colours.
  Canvas& image = ImageCanvas();
  const int n = agents_.Count();
  const int from = reference_ ? 0 : std::min(imageRedrawFrom_, n);
  fills_.resize(static_cast<std::size_t>(n));
  for (int i = from; i < n; ++i) fills_[static_cast<std::size_t>(i)] = agents_.Get(i)->color;
  discs_->Draw(image, agents_, fills_, from);
  int changed = n;
  for (int i = from; i < n; ++i)
    if (TakeKindColour(*agents_.Get(i)) && changed == n) changed = i;
  imageRedrawFrom_ = changed;
  frameRedrawFrom_ = std::min(frameRedrawFrom_, imageRedrawFrom_);
  ++imageVersion_;
}

Canvas& Plate::ImageCanvas() {
  PaintPending();
  return ImageBitmap().GetCanvas();
}

Bitmap& Plate::ImageBitmap() {
  if (!imageUsed_) {
    imageUsed_ = true;
    image_.SetWidth(kImageWidth);
    image_.SetHeight(kImageHeight);
  }
  return image_;
}

}  // namespace mp
