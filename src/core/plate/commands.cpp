// What a user can do: create, click, delete, pause, the force direction and
// the four settings.
#include <algorithm>
#include <atomic>

#include "model/parallel_for.h"
#include "plate/plate.h"

namespace mp {

void Plate::CountAgent(AgentKind kind, int delta) {
  switch (kind) {
    case AgentKind::Red: stats_.red += delta; break;
    case AgentKind::Blue: stats_.blue += delta; break;
    case AgentKind::Yellow: stats_.yellow += delta; break;
  }
}

void Plate::Append(std::unique_ptr<Agent> agent) {
  const AgentKind kind = agent->kind;
  agents_.Add(std::move(agent));
  ++linksVersion_;
  CountAgent(kind, 1);
  longestList_ = std::max(longestList_, agents_.Count());
}

std::int64_t Plate::CountLinks(bool* stale, const StepCopies* step) const {
  const int n = agents_.Count();
  // Every agent is read from wherever it lies in memory: threads wait on
  // that side by side, each part of the list into counters of its own.
  std::atomic<std::int64_t> links{0};
  std::atomic<bool> beyond{false};
  const int parts = parallel::ListParts(n);
  parallel::ForParts(parts, true, [&](int p) {
    std::int64_t mine = 0;
    bool outside = false;
    for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i) {
      const std::vector<std::int32_t>& ls = agents_.Get(i)->links.Unordered();
      // Links found in this step's scans name agents of this list.
      const auto si = static_cast<std::size_t>(i);
      const bool fresh = step && si < step->checked.size() && step->checked[si];
      if (stale && !fresh)
        for (const std::int32_t l : ls) outside = outside || l < 0 || l >= n;
      mine += static_cast<std::int64_t>(ls.size());
    }
    links += mine;
    if (outside) beyond = true;
  });
  if (stale) *stale = *stale || beyond.load();
  return links.load();
}

void Plate::MoveMouse(std::int32_t x, std::int32_t y) {
  mouseX_ = x;
  mouseY_ = y;
}

void Plate::Click() {
  PaintPending();  // the picture of the list as it was
  auto agent = std::make_unique<Agent>();
  agent->x = mouseX_;
  agent->y = mouseY_;
  agent->radius = 3;
  agent->kind = AgentKind::Red;
  agent->attachDistance = 80;
  agent->bondsLeft = 5;
  Append(std::move(agent));
  DrawAddedAgents();
  countShown_ = true;
}

template <typename KindOf>
void Plate::CreateRandomAgents(int count, KindOf kindOf) {
  PaintPending();  // the picture of the list as it was
  for (int i = 1; i <= count; ++i) {
    auto agent = std::make_unique<Agent>();
    agent->x = RandomInt(777, generator_);
    agent->y = RandomInt(450, generator_);
    agent->vx = RandomInt(3, generator_) - 1;
    agent->vy = RandomInt(3, generator_) - 1;
    agent->radius = 3;
    const auto [kind, attach] = kindOf(i);
    agent->kind = kind;
    agent->attachDistance = attach;
    agent->InitBonds();
    Append(std::move(agent));
  }
  DrawAddedAgents();
  countShown_ = true;
}

void Plate::CreatePoints() {
  CreateRandomAgents(100, [](int i) -> std::pair<AgentKind, std::int32_t> {
    if (i < 25) return {AgentKind::Red, 80};
    if (i < 50) return {AgentKind::Blue, 30};
    return {AgentKind::Yellow, 30};
  });
}

void Plate::CreateBlues() {
  const std::int32_t attach = Get(SettingId::BlueAttachDistance).value;
  CreateRandomAgents(50, [attach](int) { return std::pair{AgentKind::Blue, attach}; });
}

void Plate::CreateYellows() {
  const std::int32_t attach = Get(SettingId::YellowAttachDistance).value;
  CreateRandomAgents(50, [attach](int) { return std::pair{AgentKind::Yellow, attach}; });
}

void Plate::DeleteHundred() {
  PaintPending();  // the picture of the list as it was
  const int oldCount = agents_.Count();
  const int newCount = oldCount - 100;
  if (newCount >= 0) {
    for (int i = newCount; i < oldCount; ++i) CountAgent(agents_.Get(i)->kind, -1);
  }
  agents_.SetCount(newCount);  // refuses a negative count before anything changes
  ++linksVersion_;
  // Links to removed positions would make every later frame fail; positions
  // below the new count still name the same agents and stay.
  for (int i = 0; i < newCount; ++i) {
    agents_.Get(i)->links.EraseIf([newCount](std::int32_t l) { return l >= newCount; });
  }
  stats_.bonds = CountLinks(nullptr, nullptr);
  ForgetDrawnDiscs();  // the removed discs stay on the image, over some of the rest
  countShown_ = true;
}

void Plate::TogglePause() { paused_ = !paused_; }

void Plate::ToggleForce() { forceSign_ = -forceSign_; }

void Plate::SetAttachDistances(AgentKind kind, int distance) {
  const int n = agents_.Count();
  for (int i = 0; i < n; ++i) {
    Agent& a = *agents_.Get(i);
    if (a.kind == kind) a.attachDistance = distance;
  }
}

}  // namespace mp
