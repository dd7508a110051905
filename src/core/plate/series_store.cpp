/*
 * Takes a snapshot of a plate's counters and settings as compact numbers, keeps such snapshots up
 * to a limit, and formats them as CSV on demand. SeriesNumbers fixes the column order for every
 * row, whether it comes from the store or straight from a plate.
 */
#include "plate/series_store.h"

#include <algorithm>

#include "model/clusters.h"
#include "plate/plate.h"
#include "plate/series.h"

namespace mp {

SeriesValues SeriesValuesOf(const Plate& p, const ClusterSummary& clusters) {
  const PlateStats& s = p.Stats();
  const Attached attached = CountAttached(p);
  // The table's ranges end at 200 at most, so 16 bits hold each setting.
  const auto setting = [&p](SettingId id) { return static_cast<std::int16_t>(p.Get(id).value); };
  SeriesValues v;
  v.step = s.steps;
  v.bonds = s.bonds;
  v.seed = p.Seed();
  v.agents = p.Agents().Count();
  v.red = s.red;
  v.blue = s.blue;
  v.yellow = s.yellow;
  v.bondedBlue = static_cast<std::int32_t>(attached.blue);
  v.bondedYellow = static_cast<std::int32_t>(attached.yellow);
  v.mouseRadius = setting(SettingId::MouseRadius);
  v.minDistance = setting(SettingId::MinDistance);
  v.yellowDistance = setting(SettingId::YellowAttachDistance);
  v.blueDistance = setting(SettingId::BlueAttachDistance);
  v.cells = p.FieldOn();
  v.paused = p.Paused();
  v.force = static_cast<std::int8_t>(p.ForceSign());
  v.clusters = clusters.count;
  v.largest = clusters.largest;
  v.clustered = static_cast<std::int32_t>(clusters.clustered);
  return v;
}

// Column order, not member order: bonds is the second member but the seventh column.
std::array<std::int64_t, 19> SeriesNumbers(const SeriesValues& v) {
  return {v.step,        v.seed,        v.agents,         v.red,          v.blue,  v.yellow,   v.bonds,
          v.bondedBlue,  v.bondedYellow, v.mouseRadius,   v.minDistance,  v.yellowDistance,    v.blueDistance,
          v.cells,       v.paused,      v.force,          v.clusters,     v.largest,           v.clustered};
}

std::string SeriesRow(const SeriesValues& v) {
  std::string row;
  for (const std::int64_t n : SeriesNumbers(v)) {
    row += std::to_string(n);
    row += ',';
  }
  // Overwrites the comma after the last number, so a row ends "3\r\n" and not "3,\r\n".
  row.back() = '\r';
  row += '\n';
  return row;
}

void SeriesStore::Add(const SeriesValues& values) {
  // Only the limit is checked here; whether the step fits the interval is answered by Due.
  if (!Full()) rows_.push_back(values);
}

void SeriesStore::SetEvery(std::int64_t every) {
  if (every < 1) every = 1;
  // Going from 10 to 20, rows at steps 10, 20, 30 and 40 shrink to 20 and 40. A smaller interval
  // removes nothing, so earlier rows stay further apart.
  if (every > every_)
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [every](const SeriesValues& v) { return v.step % every != 0; }),
                rows_.end());
  every_ = every;
}

std::string SeriesStore::Csv() const {
  std::string csv = SeriesHeader();
  csv.reserve(csv.size() + rows_.size() * 64);
  for (const SeriesValues& v : rows_) csv += SeriesRow(v);
  return csv;
}

}  // namespace mp
