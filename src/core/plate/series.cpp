/*
 * Counts attached agents, turns a plate into a CSV row and streams such rows to a file. A row
 * takes the plate's clusters, gathers the numbers through SeriesValuesOf and is formatted by the
 * overload the in-memory store also uses, so both outputs agree. A recorder runs from Open through
 * AfterStep calls to Close.
 */
#include "plate/series.h"

#include <atomic>

#include "model/clusters.h"
#include "model/parallel_for.h"
#include "plate/plate.h"
#include "plate/series_store.h"

namespace mp {

std::string SeriesHeader() {
  // The names must stay in the order of SeriesNumbers, which fills the columns by position.
  return "step,seed,agents,red,blue,yellow,bonds,bonded_blue,bonded_yellow,mouse_radius,min_dist,dist_yellow,"
         "dist_blue,cells,paused,force,clusters,largest,clustered\r\n";
}

Attached CountAttached(const Plate& p) {
  const AgentList& agents = p.Agents();
  const int n = agents.Count();
  // Every agent is read from wherever it lies in memory: parts side by side,
  // each into counters of its own.
  std::atomic<std::int64_t> blue{0}, yellow{0};
  const int parts = parallel::ListParts(n);
  parallel::ForParts(parts, parts > 1, [&](int part) {
    Attached mine;
    for (int i = parallel::PartBegin(n, part, parts); i < parallel::PartEnd(n, part, parts); ++i) {
      const Agent& a = *agents.Get(i);
      if (a.bondState != 1) continue;
      mine.blue += a.kind == AgentKind::Blue;
      mine.yellow += a.kind == AgentKind::Yellow;
    }
    // Added once per part, so the shared atomics are not touched for every agent.
    blue += mine.blue;
    yellow += mine.yellow;
  });
  return {blue.load(), yellow.load()};
}

std::string SeriesRow(const Plate& p) { return SeriesRow(p, SummariseClusters(p.Agents())); }

std::string SeriesRow(const Plate& p, const ClusterSummary& clusters) {
  return SeriesRow(SeriesValuesOf(p, clusters));
}

SeriesRecorder::~SeriesRecorder() {
  Reason why;
  if (IsOpen()) Close(why);
}

bool SeriesRecorder::Open(const std::string& path, std::int64_t every, Reason& why) {
  if (IsOpen() && !Close(why)) return false;
  if (!file_.Open(path, why)) return false;
  path_ = path;
  every_ = every;
  steps_ = 0;
  return Write(SeriesHeader(), why);
}

bool SeriesRecorder::AfterStep(const Plate& plate, Reason& why) {
  // Steps are counted from Open, not by the plate's own counter: with every_ at 5, rows follow the
  // 5th and 10th calls.
  if (!IsOpen() || ++steps_ % every_ != 0) return true;
  return Write(SeriesRow(plate), why);
}

bool SeriesRecorder::Write(const std::string& text, Reason& why) {
  if (file_.Write(text.data(), text.size(), why)) return true;
  file_.Abandon();
  return false;
}

bool SeriesRecorder::Close(Reason& why) { return file_.Commit(why); }

}  // namespace mp
