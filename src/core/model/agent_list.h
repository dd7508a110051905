// The plate's ordered agent list. It owns its agents; a position in it is an
// agent's identity for neighbour and bond references.
#pragma once

#include <memory>
#include <vector>

#include "model/agent.h"
#include "model/errors.h"

namespace mp {

class AgentList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  void Add(std::unique_ptr<Agent> agent) { items_.push_back(std::move(agent)); }
  void Swap(AgentList& other) { items_.swap(other.items_); }

  Agent* Get(int i) const {
    if (i < 0 || i >= Count()) ThrowListIndexBeyond(i);
    return items_[static_cast<std::size_t>(i)].get();
  }

  // A smaller count destroys the agents at the end; a negative one is refused.
  void SetCount(int n) {
    if (n < 0) ThrowListTooMany(n);
    while (Count() > n) items_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<Agent>> items_;
};

}  // namespace mp
