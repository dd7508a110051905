/*
 * Turns a plate into the text a scenario's trace prints: a dump of the whole state over many
 * lines, one-line counters, a one-line cluster summary and a CSV of the clusters. The functions
 * only read the plate and build a new string piece by piece, with AppendF for formatted fields and
 * AppendList for lists of varying length.
 */
#include "script/trace_lines.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "model/clusters.h"
#include "plate/plate.h"

namespace mp {

namespace {

void AppendF(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& s, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int len = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the full text would have, not what it stored. A text of 600
  // characters is therefore capped at 511, the room before the terminating zero, and a negative
  // result (a format error) appends nothing.
  s.append(buf, static_cast<std::size_t>(len < 0 ? 0 : std::min<int>(len, sizeof buf - 1)));
}

template <typename List>
void AppendList(std::string& s, const List& v) {
  // An empty list prints "-", so the field after "n=" or "l=" is never blank; 3 and 7 print as
  // "3,7".
  if (v.empty()) {
    s += '-';
    return;
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(v[i]);
  }
}

}  // namespace

std::string DumpState(const Plate& p) {
  std::string s;
  AppendF(s, "state agents=%d rng=%" PRIu32 " paused=%d force=%d mouse=%d,%d radius=%d min-dist=%d cells=%s window=%s\n",
          p.Agents().Count(), p.Generator(), p.Paused() ? 1 : 0, p.ForceSign(), p.MouseX(), p.MouseY(),
          p.Get(SettingId::MouseRadius).value, p.Get(SettingId::MinDistance).value, p.FieldOn() ? "on" : "off",
          p.Paused() ? "red" : "black");  // the window turns red while paused
  // The labels as the window shows them.
  const auto value = [&p](SettingId id) { return std::to_string(p.Get(id).value); };
  // The count label stays "0000" until the plate shows its count, whatever the real number of
  // agents, which the "state" line gives.
  s += "labels count=" + (p.CountShown() ? std::to_string(p.Agents().Count()) : std::string("0000")) +
       " radius=" + value(SettingId::MouseRadius) + " min-dist=" + value(SettingId::MinDistance) +
       " gelb=" + value(SettingId::YellowAttachDistance) + " blau=" + value(SettingId::BlueAttachDistance) + "\n";
  for (int i = 0; i < p.Agents().Count(); ++i) {
    const Agent& a = *p.Agents().Get(i);
    // 17 significant digits are enough to read a double back exactly, so dumps differ whenever the
    // values do. The colour is printed lowest byte first: 0x0000FF comes out as FF0000.
    AppendF(s, "agent %d x=%d y=%d vx=%.17g vy=%.17g kind=%d attach=%d bonds-left=%d bond-state=%d nearest=%.17g cur=%d color=%02X%02X%02X n=",
            i, a.x, a.y, a.vx, a.vy, static_cast<int>(a.kind), a.attachDistance, a.bondsLeft, a.bondState, a.nearestDistance, a.lastDistance,
            a.color & 0xFF, (a.color >> 8) & 0xFF, (a.color >> 16) & 0xFF);
    AppendList(s, a.neighbours);
    s += " l=";
    AppendList(s, a.links);
    s += '\n';
  }
  for (int r = 0; r < p.Grid().Rows(); ++r) {
    s += "cells " + std::to_string(r);
    for (int c = 0; c < p.Grid().Cols(); ++c) {
      s += ' ';
      s += std::to_string(p.Grid().At(r, c).state);
    }
    s += '\n';
  }
  s += "end\n";
  return s;
}

std::string StatsLine(const Plate& p) {
  const PlateStats& st = p.Stats();
  std::string s;
  AppendF(s, "stats step=%" PRId64 " agents=%d red=%d blue=%d yellow=%d bonds=%" PRId64 "\n", st.steps,
          p.Agents().Count(), st.red, st.blue, st.yellow, st.bonds);
  return s;
}

std::string ClustersLine(const Plate& p) {
  const ClusterSummary c = SummariseClusters(p.Agents());
  std::string s;
  AppendF(s, "clusters step=%" PRId64 " count=%d largest=%d clustered=%" PRId64 "\n", p.Stats().steps, c.count,
          c.largest, c.clustered);
  return s;
}

std::string ClustersCsv(const Plate& p) {
  ClusterFinder finder;
  std::string csv = "step,cluster,size,red,blue,yellow\r\n";
  int number = 0;
  // Clusters are numbered from 1 in the order the finder returns them, so the numbering relies on
  // that order.
  for (const Cluster& c : finder.Find(p.Agents()))
    AppendF(csv, "%" PRId64 ",%d,%d,%d,%d,%d\r\n", p.Stats().steps, ++number, c.size, c.red, c.blue, c.yellow);
  return csv;
}

}  // namespace mp
