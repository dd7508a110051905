// The lines a scenario prints into its trace: the whole state, the counters,
// the clusters.
#pragma once

#include <string>

namespace mp {

class Plate;

std::string DumpState(const Plate& plate);
std::string StatsLine(const Plate& plate);
// "clusters step=S count=C largest=L clustered=K", and the CSV of the
// clusters themselves (step,cluster,size,red,blue,yellow; cluster 1 is the
// largest, ties by the lowest list position).
std::string ClustersLine(const Plate& plate);
std::string ClustersCsv(const Plate& plate);

}  // namespace mp
