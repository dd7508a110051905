// The plate: the simulation's whole state, everything a user can do to it as
// a plain call, and the step as its phases. The window and the runner read
// this state and call these commands; the texts they show are theirs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/agent_list.h"
#include "model/cells.h"
#include "model/clusters.h"
#include "model/rules.h"
#include "model/step_copies.h"
#include "plate/settings.h"
#include "plate/step_profile.h"
#include "raster/canvas.h"

namespace mp {

class NeighbourSearch;
class InOrderLines;
class BandedLines;
class BackToFrontLines;
class BondLineDrawer;
class DiscDrawer;

// The rest of what a new plate starts with.
inline constexpr bool kDefaultFieldOn = true;
inline constexpr std::int32_t kDefaultForceSign = 1;  // repelling

// Counters for the monitors, kept current by the commands and the step.
struct PlateStats {
  std::int64_t steps = 0;
  int red = 0, blue = 0, yellow = 0;
  std::int64_t bonds = 0;  // entries in all Links
};

// The wrap-around bounds: an agent beyond one moves to the opposite one.
struct Bounds {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class Plate {
 public:
  // A plate for a window: painted every step once started (Start).
  Plate();
  // A plate with no window, started: its picture is painted when something
  // reads it (PaintEveryStep off), as the runner, sweeps and Python use it.
  struct HeadlessTag {};
  static constexpr HeadlessTag Headless{};
  explicit Plate(HeadlessTag);
  ~Plate();
  Plate(const Plate&) = delete;
  Plate& operator=(const Plate&) = delete;

  // Lays out the grid and the bounds from the image's size and draws the
  // cells into the frame: the state at program start.
  void Start();
  // Back to the start-up state of the simulation: no agents, cells and field
  // at 0, the count not shown yet, step counter at 0, the generator at the
  // seed. What the user set stays: settings, field switch, pause, force,
  // mouse, the seed.
  void Reset();
  // As a new plate: Reset, and the seed, settings, mouse, force, field
  // switch and pause as a plate has them at its start.
  void StartAfresh();
  // The generator's state becomes seed now and at every later Reset. Seed 0
  // is the program as it always was.
  void SetSeed(std::uint32_t seed);
  std::uint32_t Seed() const { return seed_; }
  // The plate's own generator: every draw of its commands and steps comes
  // from here, so plates side by side never share one.
  std::uint32_t& Generator() { return generator_; }
  std::uint32_t Generator() const { return generator_; }

  // --- what the user can do
  void CreatePoints();   // 100 agents: 24 red, 25 blue, 51 yellow
  void CreateBlues();    // 50 blue agents with the blue attach distance
  void CreateYellows();  // 50 yellow agents with the yellow attach distance
  void MoveMouse(std::int32_t x, std::int32_t y);
  void Click();          // a red node where the mouse is
  void DeleteHundred();  // the 100 agents created last
  void TogglePause();
  void ToggleForce();    // the mouse between repelling and attracting
  // Moves a setting, clamped into its range; only a change takes effect.
  void Set(SettingId id, int value);
  // The value set and applied to the plate even when it is the one it has:
  // a sweep's placed value reaches the agents that exist then.
  void Apply(SettingId id, int value);
  const Setting& Get(SettingId id) const;
  // "Zellen markieren": whether the field is stamped and summed each step.
  void SetFieldOn(bool on) { fieldOn_ = on; }
  bool FieldOn() const { return fieldOn_; }
  // Every agent of the kind takes the attach distance (what the attach
  // distances' bars do).
  void SetAttachDistances(AgentKind kind, int distance);

  // --- the step
  // One pass of the idle loop: a step unless paused (then the loop may
  // sleep until the next event). A failed step throws; TakeIdleStep
  // (plate/stepping.h) is the one way front ends step and catch.
  enum class Idle { Stepped, Paused };
  Idle IdleStep();
  // One step: every phase below, whether paused or not.
  void Step();
  // Steps of a plate with no agents, once one such step has been taken:
  // each would change nothing but the step counter (no agent moves, draws
  // or is drawn; the field and the picture stay as that step left them), so
  // only the counter moves on. False, and nothing done, when the plate has
  // agents, is paused, or the counter would pass its end: then step.
  bool CountEmptySteps(std::int64_t steps);
  // The phases, whether paused or not, in the order Step runs them; each
  // says what it reads and writes (docs/ARCHITECTURE.md).
  void Interact();     // reads positions, kinds, the published field; checks or holds back each agent
  void Move();         // reads velocities, the mouse, the bounds; writes velocities and positions
  void UpdateField();  // reads positions and kinds; writes the cells' stamps and the sums
  void PublishField(); // reads the sums; writes the cells' states and colours: the field the next gate reads
  // Reads every agent's links; writes Stats().bonds. A link beyond the list
  // held by an agent that did not look again this step fails the step here
  // with the list's index error: no colour is taken, nothing is presented.
  void CountBonds();
  void TakeKindColours();  // every agent takes its kind's colour (this step's disc shows the one before)
  void Present();      // this step's picture becomes the visible one, painted now or when first read

  // --- painting: reads the plate, writes only the frame, the image and the
  // drawers' scratch, as a physics engine's debug drawing reads its world.
  // Whether every step paints its picture (as the original does). Off, a
  // step's picture is painted only when it can be seen: Image(), a save, a
  // command that draws on the image. Every picture read is the same either
  // way. The reference always paints every step. (The state changes only
  // through the commands and the Edit accessors, which paint what is
  // pending first: the picture not painted yet is painted from the state
  // it shows.)
  // (A step can fail only on such a change: a delete drops the links beyond
  // the list and a load refuses them, so the last picture is always painted
  // before the state that makes a step fail.)
  bool paintEveryStep = true;
  // The cells as last published, onto any canvas.
  void PaintCells(Canvas& canvas) const;
  // The last step's whole picture into the frame: cells, bond lines from the
  // copies (one step behind the discs), discs in the colours they had.
  void PaintFrame();
  // Brings the frame and the image to what painting every step gives.
  void PaintPending();

  // Scan every pair and draw every bond line in list order: the same
  // results, slower.
  void UseReference(bool on);
  bool UsesReference() const { return reference_; }
  // Bond lines from which painting them back to front pays (about 10,000
  // agents from "Create Pts"); below, drawing them in row bands is faster.
  std::int64_t backToFrontFrom = 500000;

  // --- state
  // The agents, read as they are. Their counts are kept by the commands and
  // the step: a change beside them goes through EditAgents, which paints
  // what is pending first (the picture not painted yet shows the agents as
  // they were).
  const AgentList& Agents() const { return agents_; }
  AgentList& EditAgents() {
    PaintPending();
    ++linksVersion_;
    return agents_;
  }
  // Changes whenever the list or an agent's links may have: what is found
  // from the links (the clusters) need not be found again while it stays.
  std::uint64_t LinksVersion() const { return linksVersion_; }
  // Beyond the plain step: each step also joins every agent's links into a
  // forest as its scan leaves them, for a reader of every step's clusters
  // (the window's series), who then need not walk every link again.
  void JoinClustersInSteps(bool on) { joinClusters_ = on; }
  // That forest while the links are as the last step left them; else null.
  ClusterForest* StepClusters() const {
    return stepClustersVersion_ != 0 && stepClustersVersion_ == linksVersion_ ? &stepClusters_ : nullptr;
  }
  // The plate's parts, read as they are; a change goes through the commands
  // (the window, the runner, Python), or through EditGrid and EditFrame,
  // which paint what is pending first, as EditAgents does.
  const CellGrid& Grid() const { return grid_; }
  CellGrid& EditGrid() {
    PaintPending();
    return grid_;
  }
  const Bitmap& Frame() const { return frame_; }  // where a step composes its picture
  Bitmap& EditFrame() {
    PaintPending();
    return frame_;
  }
  const StepCopies& Copies() const { return copies_; }  // what the last step copied of every agent
  const Bounds& Wrap() const { return wrap_; }
  std::int32_t MouseX() const { return mouseX_; }
  std::int32_t MouseY() const { return mouseY_; }
  std::int32_t ForceSign() const { return forceSign_; }  // +1 repels, -1 attracts
  bool Paused() const { return paused_; }
  // Whether a command has shown the agent count yet (the window shows
  // "0000" until then).
  bool CountShown() const { return countShown_; }
  const PlateStats& Stats() const { return stats_; }
  // The most agents the list has held since the start or the last reset: a
  // neighbour an agent kept from before a delete names a position below it.
  int LongestList() const { return longestList_; }
  // The last step's time by phase.
  const StepProfile& Profile() const { return profile_; }

  // The visible plate image, painted if it is behind; its bitmap appears on
  // first use and keeps its pixels' place for the life of the plate.
  const Bitmap& Image() { return ImageCanvas().GetBitmap(); }
  Canvas& ImageCanvas();
  // Bumped whenever the visible image is drawn on, so the window repaints.
  std::uint64_t ImageVersion() const { return imageVersion_; }

  static constexpr int kImageWidth = 777, kImageHeight = 450;
  // The left and top wrap-around bounds: 5 inside where the image sat in its
  // form (8, 8), kept as the rule has them.
  static constexpr int kWrapLeft = 3, kWrapTop = 3;

 private:
  friend struct PlateStateAccess;  // saving and loading (state_file.cpp)
  friend struct PictureSnapshotAccess;  // a picture painted elsewhere (picture_snapshot.cpp)
  template <typename KindOf>
  void CreateRandomAgents(int count, KindOf kindOf);
  void CountAgent(AgentKind kind, int delta);
  // Appends a new agent and counts it.
  void Append(std::unique_ptr<Agent> agent);
  // Draws the agents a command added onto the image, from the first whose
  // disc there may not be what drawing all again would give.
  void DrawAddedAgents();
  // Nothing on the bitmap can be taken as drawn by the agents as they are.
  void ForgetDrawnDiscs() { imageRedrawFrom_ = frameRedrawFrom_ = 0; }
  // Entries in all Links; stale, when given, tells whether one lies beyond the list.
  std::int64_t CountLinks(bool* stale, const StepCopies* step) const;
  std::uint64_t linksVersion_ = 0;
  bool joinClusters_ = false;
  mutable ClusterForest stepClusters_;  // its roots' paths shorten as they are read
  std::uint64_t stepClustersVersion_ = 0;  // the links it holds; 0: none
  // Where the gate puts an agent: 1 checked, 0 held back, -1 neither (off the grid).
  int GateOf(const Agent& agent) const;
  BondLineDrawer& LineDrawer(bool stale);
  // The frame, with the search's plans of this step (or another's: they only
  // spare the bond lines work).
  void PaintFrame(std::span<const BondingPlan> plans);
  // The failed step's frame: its cells, and the bond lines in list order up
  // to the one beyond the list.
  void PaintFailedFrame();
  void Blit();
  Bitmap& ImageBitmap();  // as it stands, made on first use

  std::array<Setting, kSettingCount> settings_;
  CellGrid grid_;
  Bitmap frame_;
  StepCopies copies_;
  Bounds wrap_;
  std::int32_t mouseX_ = 0, mouseY_ = 0;
  std::int32_t forceSign_ = kDefaultForceSign;
  bool paused_ = false;
  bool fieldOn_ = kDefaultFieldOn;
  std::uint64_t imageVersion_ = 0;
  bool reference_ = false;
  std::uint32_t seed_ = 0, generator_ = 0;
  bool countShown_ = false;
  int longestList_ = 0;
  std::unique_ptr<NeighbourSearch> search_;
  std::unique_ptr<InOrderLines> inOrderLines_;
  std::unique_ptr<BandedLines> bandedLines_;
  std::unique_ptr<BackToFrontLines> backToFrontLines_;
  std::unique_ptr<DiscDrawer> discs_;
  std::vector<ColorRef> fills_;  // a command's discs: the colours the agents had
  bool cellsRegular_ = true;     // the published cells cover the frame in the usual layout
  // The last step's picture is not painted yet, in the frame nor the image.
  bool unpainted_ = false;
  Bitmap image_;
  bool imageUsed_ = false;
  // Drawing the agents from here on leaves the image (the frame) and the
  // agents exactly as drawing them all would: the discs before it show the
  // agents as they are, in their colours, with nothing drawn over them since.
  int imageRedrawFrom_ = 0, frameRedrawFrom_ = 0;
  AgentList agents_;
  PlateStats stats_;
  StepProfile profile_;
  PhaseClock clock_;
};

}  // namespace mp
