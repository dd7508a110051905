// The plate's readings as Python values: the stats line's counters, the
// agents and links as NumPy arrays, the picture, the clusters.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vector>

#include "bindings.h"
#include "model/clusters.h"
#include "plate/plate.h"
#include "plate/series.h"

namespace moveplate_python {

namespace {

// Calls field on each agent in list order, so element i describes agent i, and columns taken from
// an unchanged list line up row by row. An empty list gives an array of length 0.
template <typename T, typename F>
py::array_t<T> Column(const mp::AgentList& agents, F&& field) {
  py::array_t<T> out(agents.Count());
  auto v = out.template mutable_unchecked<1>();
  for (int i = 0; i < agents.Count(); ++i) v(i) = field(*agents.Get(i));
  return out;
}

}  // namespace

py::dict Stats(PyPlate& p) {
  const mp::PlateStats& s = p.Plate().Stats();
  py::dict d;
  d["step"] = s.steps;
  d["agents"] = p.Plate().Agents().Count();
  d["red"] = s.red;
  d["blue"] = s.blue;
  d["yellow"] = s.yellow;
  d["bonds"] = s.bonds;
  // The rest of a sweep's counters: the attachers bonded, and the clusters.
  const mp::Attached attached = mp::CountAttached(p.Plate());
  d["bonded_blue"] = attached.blue;
  d["bonded_yellow"] = attached.yellow;
  const mp::ClusterSummary clusters = mp::SummariseClusters(p.Plate().Agents());
  d["clusters"] = clusters.count;
  d["largest"] = clusters.largest;
  d["clustered"] = clusters.clustered;
  return d;
}

py::dict Agents(PyPlate& p) {
  const mp::AgentList& a = p.Plate().Agents();
  py::dict d;
  d["x"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.x; });
  d["y"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.y; });
  d["vx"] = Column<double>(a, [](const mp::Agent& g) { return g.vx; });
  d["vy"] = Column<double>(a, [](const mp::Agent& g) { return g.vy; });
  d["kind"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return static_cast<std::int32_t>(g.kind); });
  d["bonds_left"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.bondsLeft; });
  d["bond_state"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.bondState; });
  return d;
}

// Flat layout: agent i's links are the targets from offsets[i] up to, but not including, offsets[i
// + 1]. Link lists {2}, {} and {0} give offsets 0, 1, 1, 2 and targets 2, 0.
py::tuple Links(PyPlate& p) {
  const mp::AgentList& a = p.Plate().Agents();
  // The leading 0 makes offsets one longer than the agent list; with no agents it is still [0].
  std::vector<std::int32_t> offsets{0}, targets;
  for (int i = 0; i < a.Count(); ++i) {
    const mp::LinkList& links = a.Get(i)->links;
    targets.insert(targets.end(), links.begin(), links.end());
    offsets.push_back(static_cast<std::int32_t>(targets.size()));
  }
  // Given no base object, the array constructor copies, so both vectors may go when the function
  // returns.
  return py::make_tuple(py::array_t<std::int32_t>(offsets.size(), offsets.data()),
                        py::array_t<std::int32_t>(targets.size(), targets.data()));
}

py::array_t<std::uint8_t> Image(PyPlate& p) {
  const mp::Bitmap& image = p.Plate().Image();
  const int w = image.Width(), h = image.Height();
  py::array_t<std::uint8_t> out({h, w, 3});
  auto v = out.mutable_unchecked<3>();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows lie end to end: with w = 100, pixel x = 5 of row y = 2 is at 205. The casts come
      // before the multiplication, so the product is not formed in int.
      const std::uint32_t px = image.Bits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      // 0x00112233 gives 0x11, 0x22, 0x33: each cast keeps the low eight bits, and the top byte is
      // left out.
      v(y, x, 0) = static_cast<std::uint8_t>(px >> 16);
      v(y, x, 1) = static_cast<std::uint8_t>(px >> 8);
      v(y, x, 2) = static_cast<std::uint8_t>(px);
    }
  return out;
}

// Six parallel lists with one entry per cluster, all empty when there is none. A cluster's number
// is its place in this call's result, from 1, so it need not name the same cluster in the next
// call.
py::dict Clusters(PyPlate& p) {
  mp::ClusterFinder finder;
  py::list step, cluster, size, red, blue, yellow;
  int number = 0;
  for (const mp::Cluster& c : finder.Find(p.Plate().Agents())) {
    step.append(p.Plate().Stats().steps);
    cluster.append(++number);
    size.append(c.size);
    red.append(c.red);
    blue.append(c.blue);
    yellow.append(c.yellow);
  }
  py::dict d;
  d["step"] = step;
  d["cluster"] = cluster;
  d["size"] = size;
  d["red"] = red;
  d["blue"] = blue;
  d["yellow"] = yellow;
  return d;
}

}  // namespace moveplate_python
