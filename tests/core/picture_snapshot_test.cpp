// A picture painted from a snapshot on a second plate is the plate's own
// picture, pixel for pixel, whichever way the bond lines are drawn; words
// that are no whole snapshot paint nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plate/picture_snapshot.h"
#include "test_support.h"

namespace mp {
namespace {

using test::RunOn;

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + static_cast<std::ptrdiff_t>(a.Width()) * a.Height(), b.Bits());
}

TEST(PictureSnapshot, PaintsThePlatesOwnPicture) {
  std::string many;
  for (int k = 0; k < 30; ++k) many += "create-pts\n";
  // Each piece ends with a step, so that its picture is pending.
  const std::vector<std::string> pieces = {"create-pts\ncreate-blues\nstep 25\n", "mouse 300 200\nattract-repel\nstep 4\n",
                                           "click\ncreate-yellows\nstep 1\n", "delete\nstep 2\n", "cells off\nstep 3\n",
                                           many + "step 12\n", "delete\ndelete\nstep 1\n"};
  // Back to front from the first line on, and (from the default) in row bands.
  for (const std::int64_t backToFront : {std::int64_t{0}, Plate().backToFrontFrom}) {
    Plate plate(Plate::Headless);
    plate.backToFrontFrom = backToFront;
    PicturePainter painter;  // one for all: what it held before must not show
    for (const std::string& piece : pieces) {
      ASSERT_EQ(RunOn(plate, piece), "") << piece;
      const std::vector<std::int32_t> words = TakePictureSnapshot(plate);
      ASSERT_FALSE(words.empty()) << piece;
      ASSERT_TRUE(painter.Paint(words)) << piece;
      EXPECT_TRUE(SamePixels(painter.Picture(), plate.Image())) << piece << " back to front from " << backToFront;
      // Painted now: the plate has no pending picture to give.
      EXPECT_TRUE(TakePictureSnapshot(plate).empty());
    }
    EXPECT_GT(plate.Stats().bonds, 1000);
  }
  Plate painting;  // a window's plate paints every step itself
  painting.Start();
  ASSERT_EQ(RunOn(painting, "create-pts\nstep 3\n"), "");
  EXPECT_TRUE(TakePictureSnapshot(painting).empty());
}

TEST(PictureSnapshot, WordsThatAreNoSnapshotPaintNothing) {
  Plate plate(Plate::Headless);
  PicturePainter painter;
  ASSERT_EQ(RunOn(plate, "create-pts\ncreate-pts\nstep 30\n"), "");
  const std::vector<std::int32_t> good = TakePictureSnapshot(plate);
  ASSERT_TRUE(painter.Paint(good));
  const std::vector<std::uint32_t> before(painter.Picture().Bits(), painter.Picture().Bits() + 777 * 450);
  // Where the words lie: the head, the cells, the agents' rows, the links.
  constexpr std::size_t kAgents = 9 + 5 * 78 * 45, kPerAgent = 15;
  const std::size_t firstLink = kAgents + kPerAgent * 200;
  ASSERT_GT(good.size(), firstLink);
  const struct {
    const char* name;
    std::size_t at;  // the word changed, or the new size when value is unused
    std::int64_t value;
    bool resize;
  } cases[] = {
      {"no words", 0, 0, true},
      {"the head alone", 9, 0, true},
      {"one word short", good.size() - 1, 0, true},
      {"one word over", good.size() + 1, 0, true},
      {"another mark", 0, 0x12345678, false},
      {"more agents than words", 1, 0x7fffffff, false},
      {"a negative count", 1, -1, false},
      {"a grid of another size", 2, 77, false},
      {"links that do not add up", kAgents + 4, good[kAgents + 4] + 1, false},
      {"a negative link count", kAgents + 4, -1, false},
      {"a link beyond the list", firstLink, 200, false},
      {"a negative link", firstLink, -1, false},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> words = good;
    if (c.resize) words.resize(c.at);
    else words[c.at] = static_cast<std::int32_t>(c.value);
    EXPECT_FALSE(painter.Paint(words)) << c.name;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), painter.Picture().Bits())) << c.name;
  }
}

}  // namespace
}  // namespace mp
