#include <gtest/gtest.h>

#include "model/errors.h"
#include "plate/plate.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() {
    RandSeed = 0;
    plate.FormCreate();
  }
  std::string ErrorOf(void (Plate::*command)()) {
    try {
      (plate.*command)();
    } catch (const EMovePlateError& e) {
      return ErrorDisplayText(e.what());
    }
    return {};
  }
  Plate plate;
};

TEST_F(CommandsTest, CreationSetsInitialState) {
  EXPECT_EQ(plate.Label2, "0000");
  EXPECT_EQ(plate.Label_Radius, "0");
  EXPECT_EQ(plate.Label_MinDist, "10");
  EXPECT_EQ(plate.LabelInterakt, "30");
  EXPECT_EQ(plate.Label_Sichtfeld, "30");
  EXPECT_EQ(plate.WindowColor, clBlack);
  EXPECT_TRUE(plate.CheckB_Zellen);
  EXPECT_EQ(plate.Agents.Count(), 0);
  EXPECT_EQ(plate.BoundLeft, 3);
  EXPECT_EQ(plate.BoundTop, 3);
  EXPECT_EQ(plate.BoundRight, 772);
  EXPECT_EQ(plate.BoundBottom, 445);
  EXPECT_EQ(plate.FrameBitmap.Width(), 777);
  EXPECT_EQ(plate.FrameBitmap.Height(), 450);
  EXPECT_EQ(plate.ForceSign, 1);
  EXPECT_FALSE(plate.Paused);
}

TEST_F(CommandsTest, CreatePtsDrawsTheFixedSequence) {
  plate.UserMovesScrollBar(ScrollBarId::DistBlau, 70);  // not read by this command
  plate.Button_CreateClick();
  ASSERT_EQ(plate.Agents.Count(), 100);
  const TAgent& a0 = *plate.Agents.Get(0);
  const TAgent& a1 = *plate.Agents.Get(1);
  EXPECT_EQ(a0.X, 0);
  EXPECT_EQ(a0.Y, 14);
  EXPECT_EQ(a0.VX, 1.0);
  EXPECT_EQ(a0.VY, -1.0);
  EXPECT_EQ(a1.X, 212);
  EXPECT_EQ(a1.Y, 302);
  EXPECT_EQ(a1.VX, -1.0);
  EXPECT_EQ(a1.VY, -1.0);
  for (int i = 0; i < 100; ++i) {
    const TAgent& a = *plate.Agents.Get(i);
    const int kind = i < 24 ? kRed : i < 49 ? kBlue : kYellow;
    EXPECT_EQ(a.Kind, kind) << i;
    EXPECT_EQ(a.AttachDist, kind == kRed ? 80 : 30);
    EXPECT_EQ(a.BondsLeft, kind == kRed ? 4 : 5);
    EXPECT_EQ(a.Radius, 3);
    EXPECT_EQ(a.Color, KindColor(kind, 0));  // drawn once
    EXPECT_TRUE(a.X >= 0 && a.X <= 776 && a.Y >= 0 && a.Y <= 449);
    EXPECT_TRUE(a.VX == -1.0 || a.VX == 0.0 || a.VX == 1.0);
  }
  EXPECT_EQ(plate.Label2, "100");
  // The first drawing fills black, with the green outline.
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(a1.X, a1.Y), clBlack);
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(a1.X - 3, a1.Y), clGreen);
  EXPECT_EQ(plate.Stats().Red, 24);
  EXPECT_EQ(plate.Stats().Blue, 25);
  EXPECT_EQ(plate.Stats().Yellow, 51);
}

TEST_F(CommandsTest, EveryCreationTakesFourDrawsPerAgent) {
  void (Plate::*commands[])() = {&Plate::Button_CreateClick, &Plate::ButtonCreateBClick, &Plate::ButtonCreateYClick};
  const int counts[] = {100, 50, 50};
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t before = RandSeed;
    (plate.*commands[k])();
    EXPECT_EQ(test::DrawsBetween(before, RandSeed), 4 * counts[k]);
  }
  EXPECT_EQ(plate.Label2, "200");
}

// The distance bars follow their captions: "Gelb" sets yellow agents, "Blau" blue ones.
TEST_F(CommandsTest, DistanceScrollBarsSetTheKindOfTheirCaption) {
  plate.Button_CreateClick();
  plate.UserMovesScrollBar(ScrollBarId::DistBlau, 45);
  plate.ButtonCreateBClick();
  for (int i = 100; i < 150; ++i) EXPECT_EQ(plate.Agents.Get(i)->AttachDist, 45);
  EXPECT_EQ(plate.Agents.Get(100)->Kind, kBlue);
  EXPECT_EQ(plate.Label_Sichtfeld, "45");
  plate.UserMovesScrollBar(ScrollBarId::DistGelb, 40);
  plate.ButtonCreateYClick();
  EXPECT_EQ(plate.Agents.Get(150)->AttachDist, 40);
  EXPECT_EQ(plate.LabelInterakt, "40");
  for (int i = 0; i < plate.Agents.Count(); ++i) {
    const TAgent& a = *plate.Agents.Get(i);
    const int expected = a.Kind == kRed ? 80 : a.Kind == kYellow ? 40 : 45;
    EXPECT_EQ(a.AttachDist, expected) << i;
  }
  plate.UserMovesScrollBar(ScrollBarId::DistBlau, 20);
  EXPECT_EQ(plate.Agents.Get(30)->AttachDist, 20);   // a blue one from "Create Pts"
  EXPECT_EQ(plate.Agents.Get(60)->AttachDist, 40);   // a yellow one keeps its distance
}

TEST_F(CommandsTest, ScrollBarsClampAndRunOnlyOnChange) {
  plate.UserMovesScrollBar(ScrollBarId::Radius, 500);
  EXPECT_EQ(plate.ScrollBar1.Position, 200);
  EXPECT_EQ(plate.MouseRadius, 200);
  EXPECT_EQ(plate.Label_Radius, "200");
  plate.UserMovesScrollBar(ScrollBarId::MinDist, -3);
  EXPECT_EQ(plate.MinDist, 1);
  EXPECT_EQ(plate.Label_MinDist, "1");
  TAgent* blue = AddAgent(plate.Agents, kBlue, 10, 10, 7);
  plate.UserMovesScrollBar(ScrollBarId::DistBlau, 30);  // unchanged: no handler
  EXPECT_EQ(blue->AttachDist, 7);
  plate.UserMovesScrollBar(ScrollBarId::DistBlau, 1);
  EXPECT_EQ(blue->AttachDist, 5);
}

TEST_F(CommandsTest, DeleteRemovesTheLastHundred) {
  for (int k = 0; k < 5; ++k) plate.ButtonCreateBClick();
  const TAgent* first = plate.Agents.Get(0);
  plate.Button_DeleteClick();
  ASSERT_EQ(plate.Agents.Count(), 150);
  EXPECT_EQ(plate.Agents.Get(0), first);
  EXPECT_EQ(plate.Label2, "150");
  EXPECT_EQ(plate.Stats().Blue, 150);
  plate.Button_DeleteClick();
  plate.ButtonCreateYClick();
  plate.ButtonCreateYClick();
  plate.Button_DeleteClick();
  EXPECT_EQ(plate.Agents.Count(), 50);
  EXPECT_EQ(plate.Stats().Blue, 50);
  EXPECT_EQ(plate.Stats().Yellow, 0);
}

TEST_F(CommandsTest, DeleteBelowAHundredIsRefused) {
  EXPECT_EQ(ErrorOf(&Plate::Button_DeleteClick), "Zu viele Einträge in der Liste (-100)");
  EXPECT_EQ(plate.Label2, "0000");
  for (int i = 0; i < 99; ++i) plate.ImagePaintClick();
  EXPECT_EQ(ErrorOf(&Plate::Button_DeleteClick), "Zu viele Einträge in der Liste (-1)");
  EXPECT_EQ(plate.Agents.Count(), 99);
  EXPECT_EQ(plate.Label2, "99");
  plate.ImagePaintClick();
  EXPECT_EQ(ErrorOf(&Plate::Button_DeleteClick), "");
  EXPECT_EQ(plate.Label2, "0");
}

// Links to removed positions go; links below the new count keep naming the
// same agents, so the next frame draws without the index error.
TEST_F(CommandsTest, DeleteDropsStaleLinksAndKeepsTheRest) {
  for (int k = 0; k < 3; ++k) plate.Button_CreateClick();
  TAgent* a = plate.Agents.Get(30);
  a->Links = {120, 5, 250, 199, 7};
  plate.Cells[Plate::CellIndexOf(a->Y)][Plate::CellIndexOf(a->X)]->State = a->Kind == kBlue ? 100 : -100;  // held back
  plate.Button_DeleteClick();
  EXPECT_EQ(a->Links, (std::vector<std::int32_t>{120, 5, 199, 7}));
  plate.Button_DeleteClick();
  EXPECT_EQ(a->Links, (std::vector<std::int32_t>{5, 7}));
  bool done = true;
  EXPECT_NO_THROW(plate.ApplicationEvents1Idle(done));
}

TEST_F(CommandsTest, ClickAddsARedNodeAtTheTrackedPointer) {
  plate.ImagePaintMouseMove(-40, 9000);
  plate.ImagePaintMouseMove(300, 200);
  const std::uint32_t seed = RandSeed;
  plate.ImagePaintClick();
  const TAgent& a = *plate.Agents.Get(0);
  EXPECT_EQ(a.X, 300);
  EXPECT_EQ(a.Y, 200);
  EXPECT_EQ(a.Kind, kRed);
  EXPECT_EQ(a.AttachDist, 80);
  EXPECT_EQ(a.BondsLeft, 5);
  EXPECT_EQ(a.VX, 0.0);
  EXPECT_EQ(RandSeed, seed);
  EXPECT_EQ(plate.Label2, "1");
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(300, 200), clBlack);
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(297, 200), clGreen);
}

TEST_F(CommandsTest, PauseAndForceToggle) {
  plate.ButtonPauseClick();
  EXPECT_TRUE(plate.Paused);
  EXPECT_EQ(plate.WindowColor, clRed);
  plate.ButtonPauseClick();
  EXPECT_FALSE(plate.Paused);
  EXPECT_EQ(plate.WindowColor, clBlack);
  plate.Button2MouseUp();
  EXPECT_EQ(plate.ForceSign, -1);
  plate.Button2MouseUp();
  EXPECT_EQ(plate.ForceSign, 1);
}

TEST_F(CommandsTest, CommandWhilePausedDrawsAtOnce) {
  plate.ButtonPauseClick();
  plate.ImagePaintMouseMove(100, 100);
  plate.ImagePaintClick();
  plate.ImagePaintMouseMove(200, 100);
  plate.ImagePaintClick();
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(100, 100), clRed);  // second drawing
  EXPECT_EQ(plate.ImagePaintCanvas().Pixel(200, 100), clBlack);
}

}  // namespace
}  // namespace mp
