// Clusters: hand-built plates with known components, and the finder against
// a plain breadth-first search over random sessions on both search paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "model/clusters.h"
#include "model/thread_count.h"
#include "plate/cluster_reading.h"
#include "test_support.h"

namespace mp {
namespace {

using test::AddAgent;

// "size/red/blue/yellow@first" for each cluster, in the finder's order.
std::string Describe(const std::vector<Cluster>& clusters) {
  std::string s;
  for (const Cluster& c : clusters)
    s += std::to_string(c.size) + "/" + std::to_string(c.red) + "/" + std::to_string(c.blue) + "/" +
         std::to_string(c.yellow) + "@" + std::to_string(c.first) + " ";
  return s;
}

TEST(Clusters, SmallPlatesHaveTheirComponents) {
  using K = AgentKind;
  const struct {
    const char* name;
    std::vector<K> kinds;
    std::vector<std::pair<int, std::int32_t>> links;  // agent -> position
    const char* expected;
  } cases[] = {
      {"no agents", {}, {}, ""},
      {"no links", {K::Red, K::Blue, K::Yellow}, {}, ""},
      {"a chain, linked one way", {K::Red, K::Red, K::Red, K::Red}, {{0, 1}, {1, 2}, {2, 3}}, "4/4/0/0@0 "},
      {"a chain, linked back", {K::Red, K::Red, K::Red}, {{1, 0}, {2, 1}}, "3/3/0/0@0 "},
      {"a star of attachers on one red node", {K::Blue, K::Yellow, K::Red, K::Yellow, K::Blue},
       {{0, 2}, {1, 2}, {3, 2}, {4, 2}}, "5/1/2/2@0 "},
      {"two webs joined by one link", {K::Red, K::Red, K::Blue, K::Red, K::Red, K::Yellow},
       {{0, 1}, {2, 0}, {3, 4}, {5, 3}, {4, 1}}, "6/4/1/1@0 "},
      {"two webs, larger second", {K::Red, K::Red, K::Red, K::Red, K::Red}, {{0, 1}, {2, 3}, {4, 3}},
       "3/3/0/0@2 2/2/0/0@0 "},
      {"ties by the lowest position", {K::Red, K::Red, K::Red, K::Red, K::Red}, {{4, 3}, {1, 0}},
       "2/2/0/0@0 2/2/0/0@3 "},
      {"stale links after a delete join nothing", {K::Red, K::Blue, K::Red}, {{1, 7}, {0, 3}, {2, -1}}, ""},
      {"a self-link is no cluster", {K::Red, K::Red}, {{0, 0}}, ""},
      {"links both ways and twice count once", {K::Red, K::Red}, {{0, 1}, {1, 0}, {0, 1}}, "2/2/0/0@0 "},
  };
  ClusterFinder finder;  // one finder for all: its scratch must not carry over
  for (const auto& c : cases) {
    AgentList list;
    std::vector<Agent*> agents;
    for (const K kind : c.kinds) agents.push_back(AddAgent(list, kind, 0, 0));
    for (const auto& [from, to] : c.links) agents[static_cast<std::size_t>(from)]->links.push_back(to);
    // Cut into parts joined on threads of their own, or not: the same clusters.
    for (const int parts : {1, 2, 3, 5}) {
      finder.parts = parts;
      EXPECT_EQ(Describe(finder.Find(list)), c.expected) << c.name << ", " << parts << " parts";
    }
    finder.parts = 0;
    std::int64_t clustered = 0;
    for (const Cluster& cl : finder.Find(list)) clustered += cl.size;
    const ClusterSummary s = finder.Summary();
    EXPECT_EQ(s.clustered, clustered) << c.name;
    EXPECT_EQ(s.count, static_cast<int>(finder.Find(list).size())) << c.name;
  }
}

// The plain way: a breadth-first search over the links taken both ways.
ClusterSummary ByBreadthFirst(const AgentList& agents) {
  const int n = agents.Count();
  std::vector<std::vector<int>> edges(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    for (const std::int32_t l : agents.Get(i)->links)
      if (l >= 0 && l < n) {
        edges[static_cast<std::size_t>(i)].push_back(l);
        edges[static_cast<std::size_t>(l)].push_back(i);
      }
  std::vector<bool> seen(static_cast<std::size_t>(n));
  ClusterSummary s;
  for (int i = 0; i < n; ++i) {
    if (seen[static_cast<std::size_t>(i)]) continue;
    int size = 0;
    std::queue<int> todo;
    todo.push(i);
    seen[static_cast<std::size_t>(i)] = true;
    while (!todo.empty()) {
      const int a = todo.front();
      todo.pop();
      ++size;
      for (const int b : edges[static_cast<std::size_t>(a)])
        if (!seen[static_cast<std::size_t>(b)]) {
          seen[static_cast<std::size_t>(b)] = true;
          todo.push(b);
        }
    }
    if (size < 2) continue;
    ++s.count;
    s.largest = std::max(s.largest, size);
    s.clustered += size;
  }
  return s;
}

TEST(Clusters, TheRunnersCountsAreThoseOfAPlainSearch) {
  std::mt19937 random(7);
  const char* const commands[] = {"create-pts", "create-blues", "create-yellows", "delete", "click", "step 7", "step 20"};
  for (int session = 0; session < 12; ++session) {
    std::string text;
    for (int k = 0; k < 14; ++k) {
      text += commands[random() % std::size(commands)];
      text += "\n";
      if (random() % 3 == 0) text += "mouse " + std::to_string(random() % 777) + " " + std::to_string(random() % 450) + "\n";
    }
    for (const bool reference : {false, true}) {
      Plate plate;
      plate.UseReference(reference);
      plate.Start();
      std::ostringstream out;
      mp::Reason problem;
      const ParseResult parsed = ParseScenario(text + "clusters\n");
      ASSERT_TRUE(parsed.ok());
      RunScenario(parsed.commands, plate, out, problem);
      const ClusterSummary plain = ByBreadthFirst(plate.Agents());
      ClusterFinder one, several;
      one.parts = 1;
      several.parts = 2 + session % 3;
      EXPECT_EQ(Describe(several.Find(plate.Agents())), Describe(one.Find(plate.Agents()))) << text;
      const std::string expected = "clusters step=" + std::to_string(plate.Stats().steps) +
                                   " count=" + std::to_string(plain.count) + " largest=" +
                                   std::to_string(plain.largest) + " clustered=" + std::to_string(plain.clustered) + "\n";
      const std::string trace = out.str();
      EXPECT_EQ(trace.substr(trace.rfind("clusters step=")), expected) << text;
      // The CSV: a row per cluster, largest first, adding up to the line.
      std::istringstream rows(ClustersCsv(plate));
      std::string row;
      std::getline(rows, row);
      EXPECT_EQ(row, "step,cluster,size,red,blue,yellow\r");
      int number = 0, last = plain.largest;
      std::int64_t clustered = 0;
      while (std::getline(rows, row)) {
        int step = 0, cluster = 0, size = 0, red = 0, blue = 0, yellow = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%d,%d,%d,%d,%d,%d", &step, &cluster, &size, &red, &blue, &yellow), 6);
        EXPECT_EQ(cluster, ++number);
        EXPECT_LE(size, last);
        EXPECT_EQ(size, red + blue + yellow);
        last = size;
        clustered += size;
      }
      EXPECT_EQ(number, plain.count);
      EXPECT_EQ(clustered, plain.clustered);
    }
  }
}

// Threads that join side by side each take a forest of their own while
// there are any (four here), the rest join straight into the shared one;
// either way settling leaves the components one thread joining alone finds.
TEST(Clusters, ThreadsJoiningSideBySideLeaveTheComponentsOfOne) {
  Reason lowered, why;
  ASSERT_TRUE(UseThreads(4, lowered, why)) << why.English();
  constexpr std::int32_t n = 3000;
  std::mt19937 random(5);
  // Links within 40 groups of interleaved positions (some agents linked to
  // nothing, some links stale), so that every thread's agents reach into
  // many components.
  std::vector<std::vector<std::int32_t>> links(n);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t group = i % 40;
    for (int k = static_cast<int>(random() % 4); k > 0; --k)
      links[static_cast<std::size_t>(i)].push_back(group + 40 * static_cast<std::int32_t>(random() % (n / 40)));
    if (random() % 50 == 0) links[static_cast<std::size_t>(i)].push_back(random() % 2 ? -1 : n + 3);
  }
  ClusterForest alone;
  alone.Reset(n, false);
  for (std::int32_t i = 0; i < n; ++i) alone.JoinLinks(i, links[static_cast<std::size_t>(i)]);
  alone.Settle();
  for (const int threads : {1, 4, 6}) {
    ClusterForest forest;
    forest.Reset(n, true);
    std::vector<std::thread> team;
    for (int t = 0; t < threads; ++t)
      team.emplace_back([&, t] {
        for (std::int32_t i = t; i < n; i += threads) forest.JoinLinks(i, links[static_cast<std::size_t>(i)]);
      });
    for (std::thread& member : team) member.join();
    forest.Settle();
    int differ = 0, components = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      differ += forest.Root(i) != alone.Root(i);
      components += alone.Root(i) == i;
    }
    EXPECT_EQ(differ, 0) << threads << " threads";
    EXPECT_GT(components, 40);  // the groups, and the agents no link reaches
  }
  UseDefaultThreads();
}

// A step that joins the links as it scans leaves the clusters a search of
// every link finds, on small plates and on ones whose scan runs side by side;
// its forest is given out only while the links are as that step left them.
TEST(Clusters, AStepsForestHoldsTheClustersOfItsLinks) {
  std::mt19937 random(11);
  const char* const commands[] = {"create-pts", "create-blues", "delete", "click", "step 3", "cells off", "cells on"};
  for (int session = 0; session < 6; ++session) {
    Plate plate;
    plate.JoinClustersInSteps(true);
    plate.Start();
    std::string grow;
    for (int k = 0; k < (session % 2 ? 30 : 3); ++k) grow += "create-pts\n";
    ASSERT_EQ(test::RunOn(plate, grow + "step 2\n"), "");
    ClusterFinder joined, searched;
    for (int k = 0; k < 12; ++k) {
      const std::string line = std::string(commands[random() % std::size(commands)]) + "\nmouse " +
                               std::to_string(random() % 777) + " " + std::to_string(random() % 450) + "\n";
      ASSERT_EQ(test::RunOn(plate, line), "") << line;
      const std::string fresh = Describe(searched.Find(plate.Agents()));
      ClusterForest* forest = plate.StepClusters();
      // After a step it is there; a command that changes the list takes it away.
      if (line.rfind("step", 0) == 0) {
        EXPECT_NE(forest, nullptr) << line;
      } else if (line.rfind("cells", 0) != 0) {
        EXPECT_EQ(forest, nullptr) << line;
      }
      if (forest) {
        EXPECT_EQ(Describe(joined.FromForest(*forest, plate.Agents())), fresh) << line;
      }
    }
  }
  Plate plate;
  plate.JoinClustersInSteps(true);
  plate.Start();
  ASSERT_EQ(test::RunOn(plate, "create-pts\nstep 1\n"), "");
  EXPECT_NE(plate.StepClusters(), nullptr);
  ASSERT_EQ(test::RunOn(plate, "create-pts\n"), "");
  EXPECT_EQ(plate.StepClusters(), nullptr);  // the list changed since
  plate.UseReference(true);
  ASSERT_EQ(test::RunOn(plate, "step 1\n"), "");
  EXPECT_EQ(plate.StepClusters(), nullptr);  // the all-pairs scan joins nothing
}

// The scan leaves out of the joins the entries whose edges other entries
// join anyway: only where every red node shares one reach and runs its check
// in the bands, and for attachers only where their reach is at most half the
// red nodes'. Each case below sits at or beyond one of those edges.
TEST(Clusters, AStepsJoinsHoldWhereverTheirShortcutsStop) {
  const auto redAt = [](int attach) {
    return [attach](Plate& p) {
      for (int i = 0; i < p.Agents().Count(); i += 7)
        if (p.Agents().Get(i)->kind == AgentKind::Red) p.Agents().Get(i)->attachDistance = attach;
    };
  };
  const struct {
    const char* name;
    const char* settings;
    std::function<void(Plate&)> tweak;
  } cases[] = {
      {"as created", "", [](Plate&) {}},
      {"attachers at half the red nodes' reach", "dist-gelb 40\ndist-blau 40\n", [](Plate&) {}},
      {"attachers just beyond it", "dist-gelb 41\ndist-blau 41\n", [](Plate&) {}},
      {"attachers reaching farther than red nodes", "dist-gelb 120\ndist-blau 90\n", [](Plate&) {}},
      {"some red nodes reaching less", "", redAt(45)},
      {"some red nodes reaching farther", "dist-gelb 40\ndist-blau 40\n", redAt(130)},
      {"a red node off the field", "", [](Plate& p) {
         for (int i = 0; i < p.Agents().Count(); ++i)
           if (Agent& a = *p.Agents().Get(i); a.kind == AgentKind::Red) {
             a.x = -30;
             a.vx = a.vy = 0;
             return;
           }
       }},
      {"agents far off the plate, near each other", "", [](Plate& p) {
         for (int i = 0; i < 12; ++i) {
           Agent& a = *p.Agents().Get(3 * i);
           a.x = 9000 + 20 * (i % 4);
           a.y = 100 + 25 * (i / 4);
           a.vx = a.vy = 0;
         }
       }},
  };
  for (const auto& c : cases)
    for (const int groups : {2, 4, 30}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(groups * 100) + " agents");
      Plate plate;
      plate.JoinClustersInSteps(true);
      plate.Start();
      std::string grow;
      for (int k = 0; k < groups; ++k) grow += "create-pts\n";
      ASSERT_EQ(test::RunOn(plate, grow + c.settings), "");  // the reaches of the attachers there
      c.tweak(plate);
      ClusterFinder joined, searched;
      for (int step = 0; step < 3; ++step) {
        ASSERT_EQ(test::RunOn(plate, "step 1\n"), "");
        ClusterForest* forest = plate.StepClusters();
        ASSERT_NE(forest, nullptr);
        EXPECT_EQ(Describe(joined.FromForest(*forest, plate.Agents())), Describe(searched.Find(plate.Agents())))
            << "step " << step;
        const ClusterSummary got = joined.SummaryOf(*forest, plate.Agents()), want = searched.Summary();
        EXPECT_EQ(std::tie(got.count, got.largest, got.clustered), std::tie(want.count, want.largest, want.clustered));
      }
    }
}

// A reading shared by readers is found again after every change that can
// move a link: each line below changes the clusters, so a change the plate
// does not count shows as a stale reading; the same where the steps join
// the clusters as they scan.
TEST(Clusters, ASharedReadingFollowsEveryChange) {
  for (const bool joinedInSteps : {false, true}) {
  SCOPED_TRACE(joinedInSteps ? "joined in steps" : "found on reading");
  const std::string state = ::testing::TempDir() + "reading.mpstate";
  Plate plate;
  plate.JoinClustersInSteps(joinedInSteps);
  plate.Start();
  ClusterReading reading;
  auto same = [&](const std::string& what) {
    const ClusterSummary fresh = SummariseClusters(plate.Agents());
    const ClusterSummary& kept = reading.Of(plate);
    EXPECT_EQ(std::tie(kept.count, kept.largest, kept.clustered), std::tie(fresh.count, fresh.largest, fresh.clustered))
        << what;
  };
  std::string grow;
  for (int k = 0; k < 12; ++k) grow += "create-pts\n";
  for (const std::string& lines : {grow + "step 30\n", std::string("step 1\n"), std::string("delete\n"),
                                  "save " + state + "\n", std::string("reset\n"), "load " + state + "\n"}) {
    ASSERT_EQ(test::RunOn(plate, lines), "") << lines;
    same(lines);
  }
  ASSERT_GT(reading.Of(plate).count, 0);
  AgentList& agents = plate.EditAgents();
  for (int i = 0; i < agents.Count(); ++i) agents.Get(i)->links.clear();
  same("links cleared beside the commands");
  std::remove(state.c_str());
  }
}

}  // namespace
}  // namespace mp
