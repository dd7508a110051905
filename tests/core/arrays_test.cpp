// An agent's neighbour and link arrays read like plain arrays whether the
// index left them deferred or unordered.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/neighbour_lists.h"

namespace mp {
namespace {

// Fills with fixed positions and counts how often it is asked.
class FakeSource : public NeighbourSource {
 public:
  void FillNeighbours(std::int32_t index, std::int32_t attach, std::vector<std::int32_t>& out) const override {
    ++calls;
    lastIndex = index;
    lastAttach = attach;
    out.insert(out.end(), fill.begin(), fill.end());
  }
  std::vector<std::int32_t> fill{2, 5, 9};
  mutable int calls = 0;
  mutable std::int32_t lastIndex = -1, lastAttach = -1;
};

TEST(NeighbourArray, DeferredArrayIsFilledOnceWhenItsElementsAreRead) {
  FakeSource source;
  NeighbourList a;
  a.Defer(&source, 7, 30, 3, 5);
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(std::as_const(a)[0], 5);
  EXPECT_EQ(source.calls, 0);  // length and element 0 need no filling
  EXPECT_EQ(a, (std::vector<std::int32_t>{5, 2, 5, 9}));
  EXPECT_EQ(source.calls, 1);
  EXPECT_EQ(source.lastIndex, 7);
  EXPECT_EQ(source.lastAttach, 30);
  EXPECT_EQ(a[3], 9);
  EXPECT_EQ(source.calls, 1);
}

TEST(NeighbourArray, ElementZeroSurvivesAScanThatFindsNoOneNearer) {
  FakeSource source;
  source.fill.clear();
  struct Case {
    std::vector<std::int32_t> before;
    bool deferredBefore;
    std::int32_t expected;
  } cases[] = {{{}, false, 0}, {{4, 1, 2}, false, 4}, {{}, true, 6}};
  for (const Case& c : cases) {
    NeighbourList a;
    for (std::int32_t v : c.before) a.push_back(v);
    if (c.deferredBefore) a.Defer(&source, 0, 10, 3, 6);
    a.Defer(&source, 1, 10, 0, -1);
    EXPECT_EQ(a, std::vector<std::int32_t>{c.expected});
  }
}

TEST(NeighbourArray, ShrinkingToElementZeroFillsNothing) {
  FakeSource source;
  NeighbourList a;
  a.Defer(&source, 0, 10, 3, 8);
  a.resize(1);
  EXPECT_EQ(a, std::vector<std::int32_t>{8});
  EXPECT_EQ(source.calls, 0);
  a.push_back(3);  // a plain array again
  EXPECT_EQ(a, (std::vector<std::int32_t>{8, 3}));
}

TEST(LinkArray, UnorderedLinksReadInAscendingOrder) {
  LinkList links;
  const std::vector<std::int32_t> found{9, 2, 7};
  links.AssignUnordered(found.begin(), found.end());
  EXPECT_EQ(links.Unordered(), found);  // order-free readers pay nothing
  EXPECT_EQ(links, (std::vector<std::int32_t>{2, 7, 9}));
  EXPECT_EQ(links.back(), 9);
  links[0] = 1;  // a write sees the ordered array
  EXPECT_EQ(links, (std::vector<std::int32_t>{1, 7, 9}));
}

TEST(LinkArray, LinksSetInAnyOrderKeepIt) {
  LinkList links;
  links = {120, 5, 250, 199, 7};
  links.EraseIf([](std::int32_t l) { return l >= 200; });
  EXPECT_EQ(links, (std::vector<std::int32_t>{120, 5, 199, 7}));
  links.push_back(3);
  EXPECT_EQ(links, (std::vector<std::int32_t>{120, 5, 199, 7, 3}));
}

}  // namespace
}  // namespace mp
