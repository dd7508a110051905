// FindReds as a scalar loop: every processor's, and the one the vector forms
// are held to.
#include "search/scan_kernels.h"

namespace mp {

void FindRedsPlain(const ScanView& scan, std::int32_t* out, RedsFound& f) {
  std::int32_t found = 0, least = INT32_MAX, first = INT32_MAX;
  for (const EntryRun& run : scan.runs) {
    for (std::int32_t e = run.e0; e < run.e1; ++e) {
      const std::int32_t dx = scan.xs[e] - scan.ax, dy = scan.ys[e] - scan.ay, d2 = dx * dx + dy * dy;
      const std::int32_t j = scan.index[e];
      const std::int32_t in = (d2 <= scan.limit) & (j != scan.self);
      out[found] = j;  // kept only where it counts: the next one written over it
      found += in;
      least = in && d2 < least ? d2 : least;
      first = in && j < first ? j : first;
    }
  }
  f = {found, least, first};
}

}  // namespace mp
