/*
 * Runs the plate's commands on a started Plate and compares agents, counters, settings and single
 * pixels with fixed numbers. The fixture gives each test a plate of its own, so no agents,
 * settings or random state carry over. Commands change the plate, while a few tests plant an
 * agent, links or a cell state directly to reach a case quickly. Expected positions hang on the
 * order of the random draws, and expected colours on how often an agent has been drawn, so an
 * extra command inside a test can shift both.
 */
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
    plate.Start();
  }
  // An empty result means that the command went through. Only PlateError is caught, so another
  // exception still fails the test.
  std::string ErrorOf(void (Plate::*command)()) {
    try {
      (plate.*command)();
    } catch (const PlateError& e) {
      return ErrorDisplayText(e.what());
    }
    return {};
  }
  Plate plate;
};

TEST_F(CommandsTest, CreationSetsInitialState) {
  EXPECT_FALSE(plate.CountShown());
  const struct { SettingId id; int min, max, value, page; } settings[] = {
      {SettingId::MouseRadius, 0, 200, 0, 1}, {SettingId::MinDistance, 1, 50, 10, 1},
      {SettingId::YellowAttachDistance, 5, 100, 30, 5}, {SettingId::BlueAttachDistance, 5, 100, 30, 5}};
  for (const auto& c : settings) {
    const Setting& s = plate.Get(c.id);
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.max, c.max);
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.page, c.page);
  }
  EXPECT_TRUE(plate.FieldOn());
  EXPECT_EQ(plate.Agents().Count(), 0);
  // The wrap rectangle is not centred in the frame: it starts 3 in from the left and top, but ends
  // 5 short of the width and height (772 of 777, 445 of 450).
  EXPECT_EQ(plate.Wrap().left, 3);
  EXPECT_EQ(plate.Wrap().top, 3);
  EXPECT_EQ(plate.Wrap().right, 772);
  EXPECT_EQ(plate.Wrap().bottom, 445);
  EXPECT_EQ(plate.Frame().Width(), 777);
  EXPECT_EQ(plate.Frame().Height(), 450);
  EXPECT_EQ(plate.ForceSign(), 1);
  EXPECT_FALSE(plate.Paused());
}

TEST_F(CommandsTest, CreatePtsDrawsTheFixedSequence) {
  plate.Set(SettingId::BlueAttachDistance, 70);  // not read by this command
  plate.CreatePoints();
  ASSERT_EQ(plate.Agents().Count(), 100);
  const Agent& a0 = *plate.Agents().Get(0);
  const Agent& a1 = *plate.Agents().Get(1);
  EXPECT_EQ(a0.x, 0);
  EXPECT_EQ(a0.y, 14);
  EXPECT_EQ(a0.vx, 1.0);
  EXPECT_EQ(a0.vy, -1.0);
  EXPECT_EQ(a1.x, 212);
  EXPECT_EQ(a1.y, 302);
  EXPECT_EQ(a1.vx, -1.0);
  EXPECT_EQ(a1.vy, -1.0);
  for (int i = 0; i < 100; ++i) {
    const Agent& a = *plate.Agents().Get(i);
    // Kinds come in blocks by index: 0-23 red, 24-48 blue, 49-99 yellow, which gives the 24, 25
    // and 51 counted at the end.
    const AgentKind kind = i < 24 ? AgentKind::Red : i < 49 ? AgentKind::Blue : AgentKind::Yellow;
    EXPECT_EQ(a.kind, kind) << i;
    EXPECT_EQ(a.attachDistance, kind == AgentKind::Red ? 80 : 30);
    EXPECT_EQ(a.bondsLeft, kind == AgentKind::Red ? 4 : 5);
    EXPECT_EQ(a.radius, 3);
    EXPECT_EQ(a.color, KindColor(kind, 0));  // drawn once
    // The range is the whole 777 by 450 frame, not the wrap rectangle: the first agent's x of 0
    // lies left of the wrap edge at 3.
    EXPECT_TRUE(a.x >= 0 && a.x <= 776 && a.y >= 0 && a.y <= 449);
    EXPECT_TRUE(a.vx == -1.0 || a.vx == 0.0 || a.vx == 1.0);
  }
  EXPECT_TRUE(plate.CountShown());
  // The first drawing fills black, with the green outline.
  EXPECT_EQ(plate.ImageCanvas().Pixel(a1.x, a1.y), kBlack);
  // With radius 3 the outline passes 3 pixels left of the centre. The first agent would not do
  // here, as its x of 0 puts that pixel off the image.
  EXPECT_EQ(plate.ImageCanvas().Pixel(a1.x - 3, a1.y), kGreen);
  EXPECT_EQ(plate.Stats().red, 24);
  EXPECT_EQ(plate.Stats().blue, 25);
  EXPECT_EQ(plate.Stats().yellow, 51);
}

TEST_F(CommandsTest, EveryCreationTakesFourDrawsPerAgent) {
  void (Plate::*commands[])() = {&Plate::CreatePoints, &Plate::CreateBlues, &Plate::CreateYellows};
  const int counts[] = {100, 50, 50};
  for (int k = 0; k < 3; ++k) {
    // Read anew each round, because every command goes on from where the last one left the
    // generator.
    const std::uint32_t before = plate.Generator();
    (plate.*commands[k])();
    EXPECT_EQ(test::DrawsBetween(before, plate.Generator()), 4 * counts[k]);
  }
}

// The distance bars follow their captions: "Gelb" sets yellow agents, "Blau" blue ones.
TEST_F(CommandsTest, DistanceScrollBarsSetTheKindOfTheirCaption) {
  plate.CreatePoints();
  plate.Set(SettingId::BlueAttachDistance, 45);
  plate.CreateBlues();
  // The first command filled 0-99, so the new blue agents are 100-149 and the yellow ones below
  // start at 150.
  for (int i = 100; i < 150; ++i) EXPECT_EQ(plate.Agents().Get(i)->attachDistance, 45);
  EXPECT_EQ(plate.Agents().Get(100)->kind, AgentKind::Blue);
  plate.Set(SettingId::YellowAttachDistance, 40);
  plate.CreateYellows();
  EXPECT_EQ(plate.Agents().Get(150)->attachDistance, 40);
  for (int i = 0; i < plate.Agents().Count(); ++i) {
    const Agent& a = *plate.Agents().Get(i);
    // Moving a bar also rewrites agents that already exist: the blue ones made with 30 now hold
    // 45, while red has no bar and keeps 80.
    const int expected = a.kind == AgentKind::Red ? 80 : a.kind == AgentKind::Yellow ? 40 : 45;
    EXPECT_EQ(a.attachDistance, expected) << i;
  }
  plate.Set(SettingId::BlueAttachDistance, 20);
  EXPECT_EQ(plate.Agents().Get(30)->attachDistance, 20);   // a blue one from "Create Pts"
  EXPECT_EQ(plate.Agents().Get(60)->attachDistance, 40);   // a yellow one keeps its distance
}

TEST_F(CommandsTest, ScrollBarsClampAndRunOnlyOnChange) {
  plate.Set(SettingId::MouseRadius, 500);
  EXPECT_EQ(plate.Get(SettingId::MouseRadius).value, 200);
  plate.Set(SettingId::MinDistance, -3);
  EXPECT_EQ(plate.Get(SettingId::MinDistance).value, 1);
  // The planted 7 differs from both the bar's 30 and its minimum of 5, so it shows whether the
  // handler ran.
  Agent* blue = AddAgent(plate.EditAgents(), AgentKind::Blue, 10, 10, 7);
  plate.Set(SettingId::BlueAttachDistance, 30);  // unchanged: no handler
  EXPECT_EQ(blue->attachDistance, 7);
  plate.Set(SettingId::BlueAttachDistance, 1);
  EXPECT_EQ(blue->attachDistance, 5);
}

TEST_F(CommandsTest, DeleteRemovesTheLastHundred) {
  for (int k = 0; k < 5; ++k) plate.CreateBlues();
  const Agent* first = plate.Agents().Get(0);
  plate.DeleteHundred();
  ASSERT_EQ(plate.Agents().Count(), 150);
  EXPECT_EQ(plate.Agents().Get(0), first);
  EXPECT_EQ(plate.Stats().blue, 150);
  // 150 becomes 50 blue; two yellow batches bring it back to 150, and the next delete takes
  // exactly those 100 from the end.
  plate.DeleteHundred();
  plate.CreateYellows();
  plate.CreateYellows();
  plate.DeleteHundred();
  EXPECT_EQ(plate.Agents().Count(), 50);
  EXPECT_EQ(plate.Stats().blue, 50);
  EXPECT_EQ(plate.Stats().yellow, 0);
}

TEST_F(CommandsTest, DeleteBelowAHundredIsRefused) {
  // The number in the text is the count less 100: 0 gives -100, and 99 gives -1.
  EXPECT_EQ(ErrorOf(&Plate::DeleteHundred), "Zu viele Einträge in der Liste (-100)");
  EXPECT_FALSE(plate.CountShown());  // a refused delete shows nothing
  for (int i = 0; i < 99; ++i) plate.Click();
  EXPECT_EQ(ErrorOf(&Plate::DeleteHundred), "Zu viele Einträge in der Liste (-1)");
  EXPECT_EQ(plate.Agents().Count(), 99);
  plate.Click();
  EXPECT_EQ(ErrorOf(&Plate::DeleteHundred), "");
  EXPECT_EQ(plate.Agents().Count(), 0);
  EXPECT_TRUE(plate.CountShown());  // now "0", no longer "0000"
}

// Links to removed positions go; links below the new count keep naming the
// same agents, so the next frame draws without the index error.
TEST_F(CommandsTest, DeleteDropsStaleLinksAndKeepsTheRest) {
  for (int k = 0; k < 3; ++k) plate.CreatePoints();
  Agent* a = plate.Agents().Get(30);
  a->links = {120, 5, 250, 199, 7};
  plate.EditGrid().At(CellGrid::IndexOf(a->y), CellGrid::IndexOf(a->x)).state = a->kind == AgentKind::Blue ? 100 : -100;  // held back
  plate.DeleteHundred();
  // 200 agents remain, so 250 goes and 199, the last valid index, stays. The order of the
  // surviving links is kept.
  EXPECT_EQ(a->links, (std::vector<std::int32_t>{120, 5, 199, 7}));
  plate.DeleteHundred();
  EXPECT_EQ(a->links, (std::vector<std::int32_t>{5, 7}));
  EXPECT_NO_THROW(plate.IdleStep());
}

TEST_F(CommandsTest, ClickAddsARedNodeAtTheTrackedPointer) {
  plate.MoveMouse(-40, 9000);
  plate.MoveMouse(300, 200);
  const std::uint32_t seed = plate.Generator();
  plate.Click();
  const Agent& a = *plate.Agents().Get(0);
  EXPECT_EQ(a.x, 300);
  EXPECT_EQ(a.y, 200);
  EXPECT_EQ(a.kind, AgentKind::Red);
  EXPECT_EQ(a.attachDistance, 80);
  // A clicked red node has 5 bonds left, where "Create Pts" gives its red ones 4.
  EXPECT_EQ(a.bondsLeft, 5);
  EXPECT_EQ(a.vx, 0.0);
  // A click takes no random draw, so clicking does not alter what later creations produce.
  EXPECT_EQ(plate.Generator(), seed);
  EXPECT_TRUE(plate.CountShown());
  EXPECT_EQ(plate.ImageCanvas().Pixel(300, 200), kBlack);
  EXPECT_EQ(plate.ImageCanvas().Pixel(297, 200), kGreen);
}

TEST_F(CommandsTest, PauseAndForceToggle) {
  plate.TogglePause();
  EXPECT_TRUE(plate.Paused());
  plate.TogglePause();
  EXPECT_FALSE(plate.Paused());
  plate.ToggleForce();
  EXPECT_EQ(plate.ForceSign(), -1);
  plate.ToggleForce();
  EXPECT_EQ(plate.ForceSign(), 1);
}

TEST_F(CommandsTest, CommandWhilePausedDrawsAtOnce) {
  plate.TogglePause();
  plate.MoveMouse(100, 100);
  plate.Click();
  plate.MoveMouse(200, 100);
  plate.Click();
  // No step runs here, so the second click itself must have redrawn the first node, turning it
  // from black to red.
  EXPECT_EQ(plate.ImageCanvas().Pixel(100, 100), kRed);  // second drawing
  EXPECT_EQ(plate.ImageCanvas().Pixel(200, 100), kBlack);
}

}  // namespace
}  // namespace mp
