// The user commands: creation, click, delete, pause, force direction and the
// four scroll bars.
#include <algorithm>

#include "plate/plate.h"

namespace mp {

void Plate::CountAgent(std::int32_t kind, int delta) {
  if (kind == kRed) stats_.Red += delta;
  else if (kind == kBlue) stats_.Blue += delta;
  else if (kind == kYellow) stats_.Yellow += delta;
}

std::int64_t Plate::CountLinks(bool* stale) const {
  const int n = Agents.Count();
  std::int64_t links = 0;
  for (int i = 0; i < n; ++i) {
    const std::vector<std::int32_t>& ls = Agents.Get(i)->Links.Unordered();
    // Links found in this step's scans name agents of this list.
    const bool fresh = inStep_ && static_cast<std::size_t>(i) < scanFlags_.size() && scanFlags_[static_cast<std::size_t>(i)];
    if (stale && !fresh)
      for (const std::int32_t l : ls) *stale = *stale || l < 0 || l >= n;
    links += static_cast<std::int64_t>(ls.size());
  }
  return links;
}

void Plate::ImagePaintMouseMove(std::int32_t x, std::int32_t y) {
  MouseX = x;
  MouseY = y;
}

void Plate::ImagePaintClick() {
  auto agent = std::make_unique<TAgent>();
  NewAgent = agent.get();
  NewAgent->SetX(MouseX);
  NewAgent->SetY(MouseY);
  NewAgent->SetVX(0);
  NewAgent->SetVY(0);
  NewAgent->SetRadius(3);
  NewAgent->SetBondState(0);
  NewAgent->SetKind(kRed);
  NewAgent->SetAttachDist(80);
  NewAgent->SetBondsLeft(5);
  Agents.Add(std::move(agent));
  CountAgent(kRed, 1);
  DrawAgents(ImagePaintCanvas());
  ++ImageVersion;
  Label2 = std::to_string(Agents.Count());
}

template <typename KindOf>
void Plate::CreateRandomAgents(int count, KindOf kindOf) {
  for (int i = 1; i <= count; ++i) {
    auto agent = std::make_unique<TAgent>();
    NewAgent = agent.get();
    NewAgent->SetX(RandomInt(777));
    NewAgent->SetY(RandomInt(450));
    NewAgent->SetVX(RandomInt(3) - 1);
    NewAgent->SetVY(RandomInt(3) - 1);
    NewAgent->SetRadius(3);
    NewAgent->SetBondState(0);
    const auto [kind, attach] = kindOf(i);
    NewAgent->SetKind(kind);
    NewAgent->SetAttachDist(attach);
    NewAgent->InitBonds();
    Agents.Add(std::move(agent));
    CountAgent(kind, 1);
  }
  DrawAgents(ImagePaintCanvas());
  ++ImageVersion;
  Label2 = std::to_string(Agents.Count());
}

void Plate::Button_CreateClick() {
  CreateRandomAgents(100, [](int i) -> std::pair<std::int32_t, std::int32_t> {
    if (i < 25) return {kRed, 80};
    if (i < 50) return {kBlue, 30};
    return {kYellow, 30};
  });
}

void Plate::ButtonCreateBClick() {
  const std::int32_t attach = ScrollBar_DistBlau.Position;
  CreateRandomAgents(50, [attach](int) { return std::pair<std::int32_t, std::int32_t>{kBlue, attach}; });
}

void Plate::ButtonCreateYClick() {
  const std::int32_t attach = ScrollBar_DistGelb.Position;
  CreateRandomAgents(50, [attach](int) { return std::pair<std::int32_t, std::int32_t>{kYellow, attach}; });
}

void Plate::Button_DeleteClick() {
  const int oldCount = Agents.Count();
  const int newCount = oldCount - 100;
  if (newCount >= 0) {
    for (int i = newCount; i < oldCount; ++i) CountAgent(Agents.Get(i)->Kind, -1);
  }
  Agents.SetCount(newCount);  // refuses a negative count before anything changes
  // Links to removed positions would make every later frame fail; positions
  // below the new count still name the same agents and stay.
  for (int i = 0; i < newCount; ++i) {
    Agents.Get(i)->Links.EraseIf([newCount](std::int32_t l) { return l >= newCount; });
  }
  stats_.Bonds = CountLinks();
  Label2 = std::to_string(newCount);
}

void Plate::ButtonPauseClick() {
  Paused = !Paused;
  WindowColor = WindowColor == clRed ? clBlack : clRed;
}

void Plate::Button2MouseUp() { ForceSign = -ForceSign; }

void Plate::ScrollBar1Change() {
  MouseRadius = ScrollBar1.Position;
  Label_Radius = std::to_string(ScrollBar1.Position);
}

void Plate::ScrollBar_MinDistChange() {
  MinDist = ScrollBar_MinDist.Position;
  Label_MinDist = std::to_string(MinDist);
}

// "Anlager Dist. Gelb" sets the yellow agents, as its caption says.
void Plate::ScrollBar_DistGelbChange() {
  const int n = Agents.Count();
  for (int i = 0; i < n; ++i) {
    TAgent* a = Agents.Get(i);
    if (a->Kind == kYellow) a->SetAttachDist(ScrollBar_DistGelb.Position);
  }
  LabelInterakt = std::to_string(ScrollBar_DistGelb.Position);
}

// "Anlager Dist. Blau" sets the blue agents.
void Plate::ScrollBar_DistBlauChange() {
  const int n = Agents.Count();
  for (int i = 0; i < n; ++i) {
    TAgent* a = Agents.Get(i);
    if (a->Kind == kBlue) a->SetAttachDist(ScrollBar_DistBlau.Position);
  }
  Label_Sichtfeld = std::to_string(ScrollBar_DistBlau.Position);
}

ScrollBarModel& Plate::ScrollBar(ScrollBarId bar) {
  switch (bar) {
    case ScrollBarId::Radius: return ScrollBar1;
    case ScrollBarId::MinDist: return ScrollBar_MinDist;
    case ScrollBarId::DistGelb: return ScrollBar_DistGelb;
    case ScrollBarId::DistBlau: break;
  }
  return ScrollBar_DistBlau;
}

void Plate::UserMovesScrollBar(ScrollBarId bar, int position) {
  ScrollBarModel& model = ScrollBar(bar);
  const int clamped = std::clamp(position, model.Min, model.Max);
  if (clamped == model.Position) return;
  model.Position = clamped;
  switch (bar) {
    case ScrollBarId::Radius: ScrollBar1Change(); break;
    case ScrollBarId::MinDist: ScrollBar_MinDistChange(); break;
    case ScrollBarId::DistGelb: ScrollBar_DistGelbChange(); break;
    case ScrollBarId::DistBlau: ScrollBar_DistBlauChange(); break;
  }
}

}  // namespace mp
