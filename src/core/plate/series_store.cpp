#include "plate/series_store.h"

#include <algorithm>

#include "model/clusters.h"
#include "plate/plate.h"
#include "plate/series.h"

namespace mp {

SeriesValues SeriesValuesOf(const Plate& p, const ClusterSummary& clusters) {
  const PlateStats& s = p.Stats();
  const Attached attached = CountAttached(p);
  const auto setting = [&p](SettingId id) { return static_cast<std::int16_t>(p.Get(id).Value); };
  SeriesValues v;
  v.Step = s.Steps;
  v.Bonds = s.Bonds;
  v.Seed = p.Seed();
  v.Agents = p.Agents().Count();
  v.Red = s.Red;
  v.Blue = s.Blue;
  v.Yellow = s.Yellow;
  v.BondedBlue = static_cast<std::int32_t>(attached.Blue);
  v.BondedYellow = static_cast<std::int32_t>(attached.Yellow);
  v.MouseRadius = setting(SettingId::MouseRadius);
  v.MinDistance = setting(SettingId::MinDistance);
  v.YellowDistance = setting(SettingId::YellowAttachDistance);
  v.BlueDistance = setting(SettingId::BlueAttachDistance);
  v.Cells = p.FieldOn();
  v.Paused = p.Paused();
  v.Force = static_cast<std::int8_t>(p.ForceSign());
  v.Clusters = clusters.Count;
  v.Largest = clusters.Largest;
  v.Clustered = static_cast<std::int32_t>(clusters.Clustered);
  return v;
}

std::array<std::int64_t, 19> SeriesNumbers(const SeriesValues& v) {
  return {v.Step,        v.Seed,        v.Agents,         v.Red,          v.Blue,  v.Yellow,   v.Bonds,
          v.BondedBlue,  v.BondedYellow, v.MouseRadius,   v.MinDistance,  v.YellowDistance,    v.BlueDistance,
          v.Cells,       v.Paused,      v.Force,          v.Clusters,     v.Largest,           v.Clustered};
}

std::string SeriesRow(const SeriesValues& v) {
  std::string row;
  for (const std::int64_t n : SeriesNumbers(v)) {
    row += std::to_string(n);
    row += ',';
  }
  row.back() = '\r';
  row += '\n';
  return row;
}

void SeriesStore::Add(const SeriesValues& values) {
  if (!Full()) rows_.push_back(values);
}

void SeriesStore::SetEvery(std::int64_t every) {
  if (every < 1) every = 1;
  if (every > every_)
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [every](const SeriesValues& v) { return v.Step % every != 0; }),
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
