#include "model/rules.h"

#include <algorithm>

#include "model/agent_list.h"
#include "model/parallel_for.h"

namespace mp {

void NeighbourCheck(const AgentList& agents, std::int32_t index, std::int32_t minDistance, std::uint32_t& generator) {
  Agent& a = *agents.Get(index);
  a.neighbours.resize(1);  // element 0 survives, everything behind it goes
  a.links.clear();
  a.nearestDistance = 1000;
  const int n = agents.Count();
  for (int i = 0; i < n; ++i) {
    if (i == index) continue;
    const Agent* other = agents.Get(i);
    a.lastDistance = a.DistanceTo(other->x, other->y);
    if (a.lastDistance < a.attachDistance) a.neighbours.push_back(i);
    if (a.lastDistance < a.nearestDistance) {
      a.nearestDistance = a.lastDistance;
      a.neighbours[0] = i;
    }
  }
  if (a.attachDistance > a.nearestDistance) Bond(a, agents, generator);
  if (minDistance > a.nearestDistance) a.Jitter(kDampKick, generator);
}

void Bond(Agent& a, const AgentList& agents, std::uint32_t& generator) {
  a.bondState = 0;
  const std::size_t n = a.neighbours.size();
  bool followed = false;
  for (std::size_t k = 1; k < n; ++k) {
    const std::int32_t pos = a.neighbours[k];
    Agent& other = *agents.Get(pos);
    if (other.kind == AgentKind::Red && a.Attaches()) {
      --a.bondsLeft;
      a.bondState = 1;
      // Every later call in this pass would pick the same agent, whose
      // velocity this pass cannot change: following once is enough.
      if (!followed) FollowLeader(a, agents);
      followed = true;
      a.links.push_back(pos);
    } else if (a.kind == AgentKind::Red && other.kind == AgentKind::Red) {
      --a.bondsLeft;
      --other.bondsLeft;
      a.bondState = 2;
      other.bondState = 2;
      a.vx = 0.0;
      a.vy = 0.0;
      a.links.push_back(pos);
    } else if (a.bondState == 0) {
      a.Jitter(kBondKick, generator);
    }
  }
}

void FollowLeader(Agent& a, const AgentList& agents) {
  std::size_t best = 0;
  AgentKind bestKind = agents.Get(a.neighbours[0])->kind;
  for (std::size_t k = 1; k < a.neighbours.size(); ++k) {
    const AgentKind kind = agents.Get(a.neighbours[k])->kind;
    if (bestKind > kind) {
      best = k;
      bestKind = kind;
    }
  }
  const Agent& leader = *agents.Get(a.neighbours[best]);
  a.vx = leader.vx;
  a.vy = leader.vy;
}

void HoldBack(Agent& a, std::uint32_t& seed) {
  a.bondState = 0;
  a.Jitter(kHoldKick, seed);
}

namespace {

using Velocity = BondingScratch::Velocity;

// BondFromPlan drawing from seed; an attacher that bonds asks leader() for the
// velocity to take, after its kicks and before its damping.
template <typename Leader>
void BondFromPlanWith(Agent& a, std::int32_t minDistance, const BondingPlan& plan, std::uint32_t& seed, Leader&& leader) {
  if (a.attachDistance > a.nearestDistance) {
    a.bondState = 0;
    for (std::int32_t k = 0; k < plan.kicks; ++k) a.Jitter(kBondKick, seed);
    if (!a.links.empty()) {
      a.bondsLeft = WrapSub(a.bondsLeft, static_cast<std::int32_t>(a.links.size()));
      if (a.Attaches()) {
        a.bondState = 1;
        const Velocity v = leader();
        a.vx = v.x;
        a.vy = v.y;
      } else {
        a.bondState = 2;
        a.vx = 0.0;
        a.vy = 0.0;
      }
    }
  }
  if (minDistance > a.nearestDistance) a.Jitter(kDampKick, seed);
}

// How many draws BondFromPlan or HoldBack takes for agent i.
std::uint64_t DrawsOf(const Agent& a, const StepCopies& step, const BondingPlan& plan, std::size_t i) {
  std::uint64_t kicks = 0;
  if (step.checked[i]) {
    if (a.attachDistance > a.nearestDistance) kicks += static_cast<std::uint64_t>(std::max(plan.kicks, 0));
    if (step.minDistance > a.nearestDistance) ++kicks;
  } else if (step.held[i]) {
    kicks = 1;
  }
  return 2 * kicks;  // a kick draws for each component
}

}  // namespace

void BondFromPlan(Agent& a, const AgentList& agents, std::int32_t minDistance, const BondingPlan& plan,
                  std::uint32_t& generator) {
  BondFromPlanWith(a, minDistance, plan, generator, [&] {
    const Agent& leader = *agents.Get(plan.leader);
    return Velocity{leader.vx, leader.vy};
  });
}

void BondInListOrder(const AgentList& agents, const StepCopies& step, std::span<const BondingPlan> plans,
                     BondingScratch& scratch, std::uint32_t& generator) {
  const int n = agents.Count();
  const int parts = parallel::ListParts(n);
  if (parts < 2) {
    for (int i = 0; i < n; ++i) {
      const auto si = static_cast<std::size_t>(i);
      if (step.checked[si]) BondFromPlan(*agents.Get(i), agents, step.minDistance, plans[si], generator);
      else if (step.held[si]) HoldBack(*agents.Get(i), generator);
    }
    return;
  }
  // First each part's draws, and every velocity as it is before any check.
  scratch.before.resize(static_cast<std::size_t>(n));
  scratch.parts.resize(static_cast<std::size_t>(parts));
  parallel::ForParts(parts, true, [&](int p) {
    std::uint64_t sum = 0;
    for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i) {
      const Agent& a = *agents.Get(i);
      const auto si = static_cast<std::size_t>(i);
      scratch.before[si] = {a.vx, a.vy};
      sum += DrawsOf(a, step, plans[si], si);
    }
    scratch.parts[static_cast<std::size_t>(p)].value.draws = sum;
  });
  // Each part's draws start where those of the parts before it end.
  for (auto& [part] : scratch.parts) {
    part.seed = generator;
    generator = SeedAfter(generator, part.draws);
  }
  parallel::ForParts(parts, true, [&](int p) {
    BondingScratch::Part& part = scratch.parts[static_cast<std::size_t>(p)].value;
    std::uint32_t seed = part.seed;
    part.late.clear();
    const int begin = parallel::PartBegin(n, p, parts);
    for (int i = begin; i < parallel::PartEnd(n, p, parts); ++i) {
      Agent& a = *agents.Get(i);
      const auto si = static_cast<std::size_t>(i);
      if (step.held[si]) HoldBack(a, seed);
      if (!step.checked[si]) continue;
      const BondingPlan& plan = plans[si];
      BondFromPlanWith(a, step.minDistance, plan, seed, [&] {
        // A leader later in the list has not had its check yet; one earlier
        // in this part has; one in an earlier part is waited for.
        if (plan.leader > i) return scratch.before[static_cast<std::size_t>(plan.leader)];
        if (plan.leader >= begin) {
          const Agent& leader = *agents.Get(plan.leader);
          return Velocity{leader.vx, leader.vy};
        }
        part.late.push_back({i, seed});
        return Velocity{0.0, 0.0};
      });
    }
  });
  // A leader is a red node, which follows no one: once every part is done its
  // velocity is final, and each late attacher changes only itself.
  // The later parts hold most of them: the whole list of them is cut anew.
  int lateCount = 0;
  for (auto& [part] : scratch.parts) {
    part.lateBefore = lateCount;
    lateCount += static_cast<int>(part.late.size());
  }
  parallel::ForParts(parts, true, [&](int p) {
    const int end = parallel::PartEnd(lateCount, p, parts);
    int k = parallel::PartBegin(lateCount, p, parts);
    auto at = std::upper_bound(scratch.parts.begin(), scratch.parts.end(), k,
                               [](int entry, const Apart<BondingScratch::Part>& q) { return entry < q.value.lateBefore; }) - 1;
    for (; k < end; ++k) {
      while (k - at->value.lateBefore >= static_cast<int>(at->value.late.size())) ++at;
      const BondingScratch::Late& late = at->value.late[static_cast<std::size_t>(k - at->value.lateBefore)];
      Agent& a = *agents.Get(late.index);
      const Agent& leader = *agents.Get(plans[static_cast<std::size_t>(late.index)].leader);
      a.vx = leader.vx;
      a.vy = leader.vy;
      std::uint32_t seed = late.seed;
      if (step.minDistance > a.nearestDistance) a.Jitter(kDampKick, seed);
    }
  });
}

void SettleRedPartners(const AgentList& agents, std::span<const std::uint8_t> checked,
                       std::span<const AgentKind> kinds, PartnerTally& tally) {
  const int n = agents.Count();
  // Consecutive parts of the list tally side by side, each into counters of
  // its own: memory for kMostTallies lists at most.
  constexpr int kMostTallies = 16;
  const int parts = std::min(kMostTallies, parallel::ListParts(n));
  const auto size = static_cast<std::size_t>(n);
  tally.bonds.resize(size * static_cast<std::size_t>(parts));
  tally.last.resize(size * static_cast<std::size_t>(parts));
  parallel::ForParts(parts, true, [&](int p) {
    std::int32_t* bonds = tally.bonds.data() + size * static_cast<std::size_t>(p);
    std::int32_t* last = tally.last.data() + size * static_cast<std::size_t>(p);
    std::fill(bonds, bonds + size, 0);
    std::fill(last, last + size, -1);
    for (int i = parallel::PartBegin(n, p, parts); i < parallel::PartEnd(n, p, parts); ++i) {
      const auto si = static_cast<std::size_t>(i);
      if (!checked[si] || kinds[si] != AgentKind::Red) continue;
      for (const std::int32_t l : agents.Get(i)->links.Unordered()) {
        ++bonds[static_cast<std::size_t>(l)];
        last[static_cast<std::size_t>(l)] = i;
      }
    }
  });
  // Each partner's own sums and its own fields only.
  parallel::ForParts(parts, true, [&](int p) {
    for (int partner = parallel::PartBegin(n, p, parts); partner < parallel::PartEnd(n, p, parts); ++partner) {
      const auto j = static_cast<std::size_t>(partner);
      std::int32_t bonds = 0, last = -1;
      for (std::size_t q = 0; q < static_cast<std::size_t>(parts); ++q) {
        bonds += tally.bonds[j + size * q];
        last = std::max(last, tally.last[j + size * q]);
      }
      if (bonds == 0) continue;
      Agent& a = *agents.Get(partner);
      a.bondsLeft = WrapSub(a.bondsLeft, bonds);
      const bool ownPass = checked[j] && a.attachDistance > a.nearestDistance;
      if (last > partner || !ownPass) a.bondState = 2;
    }
  });
}

}  // namespace mp
