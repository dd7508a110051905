// The clusters of a plate as it stands, found again only when its links may
// have changed: readers at different rates (the plot's series, the monitors)
// share one reading instead of each walking every link.
#pragma once

#include <cstdint>

#include "model/clusters.h"
#include "plate/plate.h"

namespace mp {

class ClusterReading {
 public:
  const ClusterSummary& Of(const Plate& plate) {
    if (&plate != plate_ || plate.LinksVersion() != version_) {
      if (ClusterForest* joined = plate.StepClusters()) {
        summary_ = finder_.SummaryOf(*joined, plate.Agents());
      } else {
        finder_.Find(plate.Agents());
        summary_ = finder_.Summary();
      }
      plate_ = &plate;
      version_ = plate.LinksVersion();
    }
    return summary_;
  }

 private:
  ClusterFinder finder_;  // its scratch kept from reading to reading
  const Plate* plate_ = nullptr;
  std::uint64_t version_ = 0;
  ClusterSummary summary_;
};

}  // namespace mp
