// An agent's neighbour and link arrays. A large plate finds hundreds of
// neighbours per agent and step, and the bonding pass needs only a summary of
// them, so the spatial index may leave the neighbour array deferred: its
// length and element 0 are kept, and the rest is found again from the index's
// copy of the positions when someone reads it. Likewise the index may leave a
// link array unordered, to be put in ascending order when someone reads it in
// order. Reads look exactly like those of a plain array.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace mp {

// Finds the neighbours of a deferred array again.
class NeighbourSource {
 public:
  // Appends, in ascending order, the positions of the agents that were nearer
  // than attach to agent index when the source took its positions.
  virtual void FillNeighbours(std::int32_t index, std::int32_t attach, std::vector<std::int32_t>& out) const = 0;

 protected:
  ~NeighbourSource() = default;
};

class NeighbourList {
 public:
  static constexpr std::size_t kKeptCapacity = 256;
  using const_iterator = std::vector<std::int32_t>::const_iterator;

  NeighbourList() = default;
  NeighbourList(std::initializer_list<std::int32_t> v) : items_(v) {}
  NeighbourList& operator=(std::initializer_list<std::int32_t> v) {
    source_ = nullptr;
    items_ = v;
    return *this;
  }

  void Assign(std::vector<std::int32_t> v) {
    source_ = nullptr;
    items_ = std::move(v);
  }

  std::size_t size() const { return source_ ? static_cast<std::size_t>(count_) + 1 : items_.size(); }
  bool empty() const { return size() == 0; }
  std::int32_t operator[](std::size_t i) const { return i == 0 && source_ ? first_ : Items()[i]; }
  std::int32_t& operator[](std::size_t i) { return Materialised()[i]; }
  const_iterator begin() const { return Items().begin(); }
  const_iterator end() const { return Items().end(); }

  // Shrinking to element 0 needs none of the others.
  void resize(std::size_t n) {
    if (source_ && n <= 1) {
      items_.assign(n, first_);
      source_ = nullptr;
      return;
    }
    Materialised().resize(n);
  }
  void push_back(std::int32_t v) { Materialised().push_back(v); }

  // Leaves count neighbours behind element 0 to be found in source; nearest
  // becomes element 0 unless it is negative (no agent nearer than 1000).
  void Defer(const NeighbourSource* source, std::int32_t index, std::int32_t attach, std::int32_t count,
             std::int32_t nearest) {
    if (nearest < 0) nearest = source_ ? first_ : items_.empty() ? 0 : items_.front();
    // Room for a short list stays for the next time it is filled; a long
    // one goes, or lists that are filled now and then would each keep their
    // largest size, and a dense plate would come to hold nearly all of them.
    if (items_.capacity() > kKeptCapacity) std::vector<std::int32_t>().swap(items_);
    else items_.clear();
    source_ = source;
    index_ = index;
    attach_ = attach;
    count_ = count;
    first_ = nearest;
  }
  void Materialise() const {
    if (!source_) return;
    items_.clear();
    // Some room to spare for a short list: a held-back agent is filled again
    // and again as its count drifts. A long one is given back when deferred.
    const auto size = static_cast<std::size_t>(count_) + 1;
    if (items_.capacity() < size) items_.reserve(size > kKeptCapacity ? size : size + size / 8 + 16);
    items_.push_back(first_);
    source_->FillNeighbours(index_, attach_, items_);
    source_ = nullptr;
  }

  // The items into out, leaving a deferred list deferred: reading every
  // list of a large plate (to save it) must not fill them all at once.
  void CopyTo(std::vector<std::int32_t>& out) const {
    out.clear();
    if (!source_) {
      out = items_;
      return;
    }
    out.push_back(first_);
    source_->FillNeighbours(index_, attach_, out);
  }

  friend bool operator==(const NeighbourList& a, const std::vector<std::int32_t>& b) { return a.Items() == b; }

 private:
  std::vector<std::int32_t>& Materialised() {
    Materialise();
    return items_;
  }
  const std::vector<std::int32_t>& Items() const {
    Materialise();
    return items_;
  }

  mutable std::vector<std::int32_t> items_;
  mutable const NeighbourSource* source_ = nullptr;
  std::int32_t index_ = 0, attach_ = 0, count_ = 0, first_ = 0;
};

class LinkList {
 public:
  using const_iterator = std::vector<std::int32_t>::const_iterator;

  LinkList() = default;
  LinkList(std::initializer_list<std::int32_t> v) : items_(v) {}
  LinkList& operator=(std::initializer_list<std::int32_t> v) {
    items_ = v;
    unordered_ = false;
    return *this;
  }

  void Assign(std::vector<std::int32_t> v) {
    items_ = std::move(v);
    unordered_ = false;
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  std::int32_t operator[](std::size_t i) const { return Ordered()[i]; }
  std::int32_t& operator[](std::size_t i) { return Materialised()[i]; }
  const_iterator begin() const { return Ordered().begin(); }
  const_iterator end() const { return Ordered().end(); }
  std::int32_t back() const { return Ordered().back(); }
  void clear() {
    items_.clear();
    unordered_ = false;
  }
  void push_back(std::int32_t v) { Materialised().push_back(v); }

  // The elements in whatever order they are held: for readers to whom the
  // order does not matter.
  const std::vector<std::int32_t>& Unordered() const { return items_; }
  // Holds the elements of an ascending array, in any order.
  template <typename It>
  void AssignUnordered(It first, It last) {
    const auto n = static_cast<std::size_t>(last - first);
    if (items_.capacity() < n) items_.reserve(n + n / 64 + 16);
    items_.assign(first, last);
    unordered_ = true;
  }
  // Removes the elements that pred picks, keeping the order of the rest.
  template <typename Pred>
  void EraseIf(Pred pred) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), pred), items_.end());
  }

  friend bool operator==(const LinkList& a, const std::vector<std::int32_t>& b) { return a.Ordered() == b; }

 private:
  std::vector<std::int32_t>& Materialised() {
    Ordered();
    return items_;
  }
  const std::vector<std::int32_t>& Ordered() const {
    if (unordered_) {
      std::sort(items_.begin(), items_.end());
      unordered_ = false;
    }
    return items_;
  }

  mutable std::vector<std::int32_t> items_;
  mutable bool unordered_ = false;
};

}  // namespace mp
