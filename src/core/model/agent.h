// Agents: the moving points of the plate, their drawing, distance and kick
// primitives, and the neighbour check with its bonding rules.
#pragma once

#include <cstdint>

#include "model/neighbour_lists.h"
#include "model/numerics.h"

namespace mp {

class TCanvas;
class TAgentList;

enum AgentKind : std::int32_t { kRed = 0, kBlue = 1, kYellow = 2 };

class TBaseShape {
 public:
  virtual ~TBaseShape() = default;
  virtual void Draw(TCanvas& canvas);

  std::int32_t X = 0, Y = 0, Radius = 0;
  double VX = 0.0, VY = 0.0;
  TColor Color = 0;
  std::int32_t Kind = 0, AttachDist = 0, BondsLeft = 0;
  double NearestDist = 0.0;
  std::int32_t BondState = 0, CurDist = 0;
  TNeighbourArray Neighbours;
  TLinkArray Links;

  void SetX(std::int32_t v) { X = v; }
  void SetY(std::int32_t v) { Y = v; }
  void SetRadius(std::int32_t v) { Radius = v; }
  void SetVX(double v) { VX = v; }
  void SetVY(double v) { VY = v; }
  void SetColor(TColor v) { Color = v; }
  void SetKind(std::int32_t v) { Kind = v; }
  void SetAttachDist(std::int32_t v) { AttachDist = v; }
  void SetBondsLeft(std::int32_t v) { BondsLeft = v; }
  void SetNearestDist(double v) { NearestDist = v; }
  void SetBondState(std::int32_t v) { BondState = v; }
  void SetCurDist(std::int32_t v) { CurDist = v; }
  void SetNeighbour(std::size_t i, std::int32_t v) { Neighbours[i] = v; }
  void SetLink(std::size_t i, std::int32_t v) { Links[i] = v; }
  std::int32_t GetNeighbour(std::size_t i) const { return Neighbours[i]; }
  std::int32_t GetLink(std::size_t i) const { return Links[i]; }

  std::int32_t DistanceTo(std::int32_t x, std::int32_t y) const { return PointDistance(X, Y, x, y); }
  void Jitter(double factor);
  void InitBonds();

  // Scans every other agent, then bonds and damps.
  void NeigborCheck(const TAgentList& list, std::int32_t index, std::int32_t minDist);
  // The bonding and damping of a check whose scan has already put the red
  // neighbours into Links and counted the kicks before the first of them
  // (leader: whom an attacher follows). Only this agent changes: the red
  // partners' BondsLeft and BondState are the caller's to settle.
  void BondAndDampPlanned(const TAgentList& list, std::int32_t minDist, std::int32_t kicks, std::int32_t leader);

  void Bond(const TAgentList& list);
  void FollowNeighbour(const TAgentList& list);
};

class TAgent : public TBaseShape {
 public:
  void Draw(TCanvas& canvas) override;

  // Draw is what this does to the canvas and the colour, then the ellipse in
  // the disc's box with the canvas's pen and brush.
  void PrepareDraw(TCanvas& canvas);
  // The box of the disc Draw draws.
  struct Disc {
    std::int32_t x1, y1, x2, y2;
  };
  Disc DiscBox() const { return {WrapSub(X, Radius), WrapSub(Y, Radius), WrapAdd(X, Radius), WrapAdd(Y, Radius)}; }
};

// Colour of a kind, or the given colour for any other kind.
TColor KindColor(std::int32_t kind, TColor otherwise);

}  // namespace mp
