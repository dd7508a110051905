// The plate as a Python object: the module moveplate._core, wrapped by the
// package in python/moveplate. Every call is the core's own; a step releases
// the GIL, so plates (each with its own generator) run side by side on
// Python threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared_plate.h"
#include "model/clusters.h"
#include "model/thread_count.h"
#include "script/printable.h"
#include "model/errors.h"
#include "plate/plate.h"
#include "plate/series.h"
#include "plate/series_store.h"
#include "io/output_file.h"
#include "plate/state_file.h"
#include "raster/png.h"
#include "script/commands.h"
#include "script/parse.h"
#include "script/experiment_plan.h"
#include "script/script_input.h"
#include "script/sweep_plan.h"

namespace py = pybind11;
using namespace moveplate_python;

namespace {

// The table's commands that take nothing but the plate, as methods by their
// Python names; each setting as an attribute "_" + its Python name (the
// package makes the public one, which warns of a value outside the range).
void BindCommandsAndSettings(py::class_<PyPlate>& plate) {
  // One method is made for each row that passes the test below, so a new command without arguments
  // needs only its table row, with a Python name and a run function, to appear in Python.
  for (const mp::CommandInfo& c : mp::Commands()) {
    if (!c.python || c.args != mp::Args::None || !c.run) continue;
    // The command is fixed at binding time and copied into the lambda with its function; a call
    // from Python brings nothing but the plate.
    const mp::Command command = mp::Command::Of(c.op);
    const auto run = c.run;
    // The docstring is a temporary, which is enough because pybind11 copies the text while it
    // binds.
    plate.def(c.python, [command, run](py::handle self) {
      PyPlate& p = LivePlate(self);
      const PlateLock held(p);
      p.Command([&] { run(p.Plate(), command); });
    }, (std::string("The scenario's `") + c.word + "`.").c_str());
  }
  for (const mp::SettingInfo& s : mp::Settings()) {
    const mp::SettingId id = s.Id;
    plate.def_property(
        ("_" + std::string(s.Python)).c_str(),
        [id](py::handle self) {
          PyPlate& p = LivePlate(self);
          const PlateLock held(p);
          return p.Plate().Get(id).Value;
        },
        [id](py::handle self, int value) {
          PyPlate& p = LivePlate(self);
          const PlateLock held(p);
          // The value is handed on as given, without a check or an error here; the range is the
          // plate's matter, and reading the attribute afterwards shows what was kept.
          p.Command([&] { p.Plate().Set(id, value); });
        },
        (std::string(s.Tip.English) + " (clamped into its range)").c_str());
  }
}

// True and False only (NumPy's too): None, numbers and NaN are not switches.
bool StrictBool(const py::object& v, const char* name) {
  // Python's own bool ends the matter here. An int such as 0 or 1 is not taken, although bool is a
  // subclass of int.
  if (py::isinstance<py::bool_>(v)) return v.cast<bool>();
  if (py::str(py::type::of(v).attr("__name__")).cast<std::string>() == "bool_") return v.attr("__bool__")().cast<bool>();
  // For paused = None the message reads: paused takes True or False, not None.
  throw py::type_error(std::string(name) + " takes True or False, not " + py::repr(v).cast<std::string>());
}

// Gathers numbers from three sources into one dict: the counters the plate keeps, the count of
// bonded attachers, and a summary of the clusters. The plate must stay unchanged in between for
// them to fit together, which the lock around the call ensures.
py::dict Stats(PyPlate& p) {
  const mp::PlateStats& s = p.Plate().Stats();
  py::dict d;
  d["step"] = s.Steps;
  d["agents"] = p.Plate().Agents().Count();
  d["red"] = s.Red;
  d["blue"] = s.Blue;
  d["yellow"] = s.Yellow;
  d["bonds"] = s.Bonds;
  // The rest of a sweep's counters: the attachers bonded, and the clusters.
  const mp::Attached attached = mp::CountAttached(p.Plate());
  d["bonded_blue"] = attached.Blue;
  d["bonded_yellow"] = attached.Yellow;
  // Works from the agent list alone, while CountAttached above takes the whole plate.
  const mp::ClusterSummary clusters = mp::SummariseClusters(p.Plate().Agents());
  d["clusters"] = clusters.Count;
  d["largest"] = clusters.Largest;
  d["clustered"] = clusters.Clustered;
  return d;
}

// Copies one field of the agents into a new NumPy array, in list order. The caller names T, the
// element type, and field picks the value from an agent. The array has its own memory, so a later
// step does not alter it; an empty list gives an array of length 0.
template <typename T, typename F>
py::array_t<T> Column(const mp::AgentList& agents, F&& field) {
  py::array_t<T> out(agents.Count());
  // This view does no bounds checks; the loop stays inside because the array was sized with the
  // same Count(). The word template is needed since the type of out depends on T.
  auto v = out.template mutable_unchecked<1>();
  for (int i = 0; i < agents.Count(); ++i) v(i) = field(*agents.Get(i));
  return out;
}

// Builds the columns one after another from the same list, so index i means the same agent in each
// of them, and in the offsets that Links returns.
py::dict Agents(PyPlate& p) {
  const mp::AgentList& a = p.Plate().Agents();
  py::dict d;
  d["x"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.X; });
  d["y"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.Y; });
  d["vx"] = Column<double>(a, [](const mp::Agent& g) { return g.VX; });
  d["vy"] = Column<double>(a, [](const mp::Agent& g) { return g.VY; });
  // Kind is cast to its number, as NumPy has no column for the C++ type; Python code sees the bare
  // values.
  d["kind"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return static_cast<std::int32_t>(g.Kind); });
  d["bonds_left"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.BondsLeft; });
  d["bond_state"] = Column<std::int32_t>(a, [](const mp::Agent& g) { return g.BondState; });
  return d;
}

py::tuple Links(PyPlate& p) {
  const mp::AgentList& a = p.Plate().Agents();
  // The leading 0 is the start of agent 0, so n agents give n + 1 offsets. With no agents the
  // result is offsets [0] and no targets.
  std::vector<std::int32_t> offsets{0}, targets;
  for (int i = 0; i < a.Count(); ++i) {
    const mp::LinkList& links = a.Get(i)->Links;
    targets.insert(targets.end(), links.begin(), links.end());
    // Pushed after agent i's links are in, so it is the end of i and the start of i + 1. Three
    // agents with the links {1}, {0, 2} and {1} give offsets 0, 1, 3, 4 and targets 1, 0, 2, 1;
    // agent 1 then owns targets[1:3].
    offsets.push_back(static_cast<std::int32_t>(targets.size()));
  }
  return py::make_tuple(py::array_t<std::int32_t>(offsets.size(), offsets.data()),
                        py::array_t<std::int32_t>(targets.size(), targets.data()));
}

py::array_t<std::uint8_t> Image(PyPlate& p) {
  const mp::Bitmap& image = p.Plate().Image();
  const int w = image.Width(), h = image.Height();
  // Height comes first, as NumPy counts rows before columns: a pixel is read as out[y, x].
  py::array_t<std::uint8_t> out({h, w, 3});
  auto v = out.mutable_unchecked<3>();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The pixels lie row after row without a gap: in a picture 777 wide, x = 5 in row 2 is
      // element 2 * 777 + 5 = 1559.
      const std::uint32_t px = image.Bits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and each cast keeps only
      // the lowest byte. 0x00FF8040 becomes 255, 128, 64; the top byte is dropped.
      v(y, x, 0) = static_cast<std::uint8_t>(px >> 16);
      v(y, x, 1) = static_cast<std::uint8_t>(px >> 8);
      v(y, x, 2) = static_cast<std::uint8_t>(px);
    }
  return out;
}

// The rows of the runner's `clusters FILE`, as lists of columns.
py::dict Clusters(PyPlate& p) {
  mp::ClusterFinder finder;
  py::list step, cluster, size, red, blue, yellow;
  int number = 0;
  for (const mp::Cluster& c : finder.Find(p.Plate().Agents())) {
    // The same step stands in each row, so rows gathered at different steps can be put into one
    // table.
    step.append(p.Plate().Stats().Steps);
    // Clusters are numbered from 1 in the order the finder gives them. The number belongs to this
    // call only and is not stored with the agents.
    cluster.append(++number);
    size.append(c.Size);
    red.append(c.Red);
    blue.append(c.Blue);
    yellow.append(c.Yellow);
  }
  // With no clusters the six keys are still there, each with an empty list.
  py::dict d;
  d["step"] = step;
  d["cluster"] = cluster;
  d["size"] = size;
  d["red"] = red;
  d["blue"] = blue;
  d["yellow"] = yellow;
  return d;
}

// Made in place (measured first): the state is never held twice beside the
// plate.
py::bytes StateBytes(PyPlate& p) {
  // Set by Measure in the first block and used by everything after it: the size check, the
  // allocation and, in effect, the number of bytes Write may deliver.
  std::uint64_t size;
  std::optional<mp::StateStream> state;
  {
    py::gil_scoped_release free;
    // The stream is built from the plate itself and used twice, first to measure and then to
    // write, so the plate has to stay as it is until Write is done.
    state.emplace(p.Plate());
    size = state->Measure();
  }
  if (size > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) throw std::bad_alloc();
  // Python allocates the final object at once and leaves its bytes unset. The call returns a new
  // reference, which reinterpret_steal takes over without counting it again.
  py::bytes bytes = py::reinterpret_steal<py::bytes>(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
  // A failed allocation has already set Python's MemoryError; error_already_set passes that one
  // on.
  if (!bytes) throw py::error_already_set();
  char* to = PyBytes_AS_STRING(bytes.ptr());
  {
    py::gil_scoped_release free;
    // to is captured by reference, so it keeps its place from one piece to the next. The block
    // touches only raw memory, which is what allows it to run without the GIL.
    state->Write([&to](const std::uint8_t* data, std::size_t n) { to = std::copy(data, data + n, to); });
  }
  return bytes;
}

// Files are read and written without the GIL: a FIFO's writer or reader
// may be another Python thread.
void Save(PyPlate& p, std::string path) {
  mp::Reason why;
  bool saved;
  {
    py::gil_scoped_release free;
    saved = mp::SaveState(p.Plate(), path, why);
  }
  if (!saved) {
    // Printable is applied to the path in the message only; the file itself was opened under the
    // path as given.
    PyErr_SetString(PyExc_OSError, ("cannot save '" + mp::Printable(path) + "': " + why.English()).c_str());
    throw py::error_already_set();
  }
}

// Takes the path by value, so the text stays valid in the block without the GIL whatever Python
// does with its own string.
void LoadFile(PyPlate& p, std::string path) {
  mp::Reason why;
  bool loaded;
  {
    py::gil_scoped_release free;
    loaded = mp::LoadState(p.Plate(), path, why);
  }
  if (!loaded) throw py::value_error("cannot load '" + mp::Printable(path) + "': " + why.English());
}

void LoadBytes(PyPlate& p, py::bytes given) {
  // The copy means the state is in memory twice while it loads, once as the caller's bytes and
  // once here; in return nothing in the block depends on a Python object.
  const std::string bytes = given;
  mp::Reason why;
  bool loaded;
  {
    py::gil_scoped_release free;
    loaded = mp::LoadStateFromBytes(p.Plate(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), why);
  }
  if (!loaded) throw py::value_error("cannot load the state: " + why.English());
}

// One sweep, planned from typed values as the runner plans it from its
// options; its runs are what the runner's workers compute, row for row.
class PySweep {
 public:
  using Vary = std::vector<std::pair<std::string, std::vector<std::int32_t>>>;
  // Checks from the cheapest to the most involved: names and seeds, the plan by itself, the
  // scenario's text, then the two together. A failure throws ValueError out of the constructor, so
  // no half-planned sweep ever reaches Python.
  PySweep(const std::string& scenario, const Vary& vary, std::pair<std::int64_t, std::int64_t> seeds,
          std::int64_t steps, std::int64_t every) {
    for (const auto& [name, values] : vary) {
      const std::optional<mp::Variable> variable = mp::VariableNamed(name);
      if (!variable) throw py::value_error("vary takes radius, min-dist, dist-gelb, dist-blau or cells, not '" + name + "'");
      // The order given is kept, and AddRow walks the same list, so it is also the order of the
      // varied columns in a row.
      plan_.varied.push_back({*variable, values});
    }
    // The seeds come as 64-bit numbers so that -1 or 4294967296 can be seen and refused here; the
    // casts below would wrap them. Both ends count: 5 to 5 is one seed, 5 to 4 is an error.
    if (seeds.first < 0 || seeds.second > UINT32_MAX || seeds.second < seeds.first)
      throw py::value_error("seeds takes A..B with 0 <= A <= B <= 4294967295");
    plan_.firstSeed = static_cast<std::uint32_t>(seeds.first);
    plan_.lastSeed = static_cast<std::uint32_t>(seeds.second);
    plan_.steps = steps;
    plan_.every = every;
    mp::Reason why;
    if (!mp::CheckSweepPlan(plan_, why)) throw py::value_error(why.English());
    const mp::ParseResult parsed = mp::ParseScenario(scenario, mp::Placeholders::Allowed);
    if (!parsed.ok()) throw py::value_error(parsed.error.English());
    // Needs both the checked plan and the parsed commands, hence its place after the two checks
    // before it.
    if (!mp::CheckSweepScenario(plan_, parsed.commands, why)) throw py::value_error(why.English());
    commands_ = parsed.commands;
  }
  // A plan file's text, its file names taken within folder.
  PySweep(const std::string& planText, const std::string& folder) {
    mp::ExperimentPlan experiment;
    mp::Reason why;
    // The second call runs only if the first succeeded, as it works on the experiment that
    // ParsePlan filled. Whichever fails leaves its words in why.
    if (!mp::ParsePlan(planText, folder, experiment, why) || !mp::PlanScenario(experiment, commands_, why))
      throw py::value_error(why.English());
    plan_ = experiment.sweep;
    jobs_ = experiment.jobs;
  }
  std::int64_t Runs() const { return plan_.Runs(); }
  // Only a plan file sets this; a sweep made from typed values keeps 0.
  int Jobs() const { return jobs_; }
  // Runs under way end after their step; runs asked for later end at once.
  void Cancel() { cancelled_->store(true); }
  std::string Header() const { return mp::SweepHeader(plan_); }
  // Run r's rows as numbers, a row each (the header's columns; the field
  // switch 1 for on): what its CSV rows say, never written as text first.
  py::array_t<std::int64_t> Run(std::int64_t run) const {
    // Runs count from 0, so with 6 runs the numbers 0 to 5 are taken. Python sees an IndexError
    // otherwise.
    if (run < 0 || run >= plan_.Runs()) throw py::index_error("no such run");
    std::string rows;
    std::vector<std::int64_t> numbers;
    mp::Reason why;
    bool ok;
    {
      py::gil_scoped_release free;
      mp::UseOneThread();  // runs go side by side, one thread each
      // A plate of its own for each call, made and destroyed without the GIL. Together with the
      // local vectors this lets several threads call Run on one sweep at the same time.
      mp::Plate plate(mp::Plate::Headless);
      // Two callbacks steer the run: the first is asked whether to stop, the second is given the
      // values of each recorded row. The text in rows is not used afterwards; the result comes
      // from numbers alone.
      ok = mp::SweepRunRowsOn(plate, plan_, run, commands_, rows, why, [this] { return cancelled_->load(); },
                              [&](const mp::Plate&, const mp::SeriesValues& values) {
                                AddRow(run, values, numbers);
                                return true;
                              });
    }
    // Rows gathered before the failure are dropped: the caller gets either the whole run or an
    // exception naming the run.
    if (!ok) RaisePlateError(mp::SweepRunReason(plan_, run, why));
    return Rows(numbers);
  }

  // Run r on the fresh Plate object given, at_row() called with the GIL
  // after each row (its exception ends the run and is raised again).
  py::array_t<std::int64_t> RunOn(std::int64_t run, py::object plateObject, py::object atRow) const {
    if (run < 0 || run >= plan_.Runs()) throw py::index_error("no such run");
    // Checked while the GIL is held and before the lock is taken; plateObject keeps the Python
    // object referenced until the call returns.
    PyPlate& target = LivePlate(plateObject);
    std::string rows;
    std::vector<std::int64_t> numbers;
    mp::Reason why;
    bool ok;
    // Lives outside the block below, so the stored exception is thrown and destroyed with the GIL
    // held, as the Python objects inside it require.
    std::optional<py::error_already_set> raised;
    {
      // The order of these two matters at the end of the block: destructors run backwards, so the
      // GIL is taken back first and the plate's lock given up second.
      const PlateLock held(target);
      py::gil_scoped_release free;
      mp::UseOneThread();
      ok = mp::SweepRunRowsOn(target.Plate(), plan_, run, commands_, rows, why,
                              [this] { return cancelled_->load(); },
                              [&](const mp::Plate&, const mp::SeriesValues& values) {
                                AddRow(run, values, numbers);
                                // Taken for the callback alone and given back when the lambda
                                // ends, so the steps between two rows run without it. It stands
                                // outside the try, so the handler below holds it too.
                                py::gil_scoped_acquire gil;
                                try {
                                  atRow();
                                  return true;
                                } catch (py::error_already_set& e) {
                                  // Kept instead of being thrown through the core's loop; the
                                  // false below asks the core to end the run, and the exception is
                                  // raised again once the block is left.
                                  raised.emplace(std::move(e));
                                  return false;
                                }
                              });
    }
    // Looked at before ok, so the caller gets the callback's own exception, such as a
    // KeyboardInterrupt, and not a PlateError about the run it ended.
    if (raised) throw std::move(*raised);
    if (!ok) RaisePlateError(mp::SweepRunReason(plan_, run, why));
    return Rows(numbers);
  }
  // "sweep run r (settings, seed S): words", as a failing run is named.
  std::string Named(std::int64_t run, const std::string& words) const {
    return mp::SweepRunReason(plan_, run, mp::Reason(mp::ReasonCode::Text, {words})).English();
  }

  // What the sweep finds before any run: ValueError when the plate is
  // paused as its recorded steps begin, else the warnings' words.
  std::vector<std::string> Probe() const {
    std::vector<mp::Reason> warnings;
    mp::Reason why;
    bool ok;
    {
      py::gil_scoped_release free;
      // Fills either why or the warnings; the plan and commands are only read, so probing leaves
      // the sweep as it was.
      ok = mp::ProbeSweep(plan_, commands_, warnings, why);
    }
    if (!ok) throw py::value_error(why.English());
    // Turned into strings with the GIL back; pybind11 makes a Python list of them, empty when
    // there is nothing to warn of.
    std::vector<std::string> words;
    for (const mp::Reason& warning : warnings) words.push_back(warning.English());
    return words;
  }

 private:
  // The run, one column per varied setting, and 19 from the series. It must match what AddRow
  // appends: if SeriesNumbers gives another count, the 19 has to change with it, or Rows cuts the
  // numbers in the wrong places.
  std::size_t Columns() const { return 1 + plan_.varied.size() + 19; }
  // A row's numbers: the run, its varied values, then the series' (as its text row has them).
  void AddRow(std::int64_t run, const mp::SeriesValues& values, std::vector<std::int64_t>& numbers) const {
    numbers.push_back(run);
    const std::vector<std::size_t> at = plan_.ValuesOf(run);
    // at holds positions, not values: with the values 10 and 20 and a position of 1, the number
    // appended is 20.
    for (std::size_t k = 0; k < plan_.varied.size(); ++k) numbers.push_back(plan_.varied[k].values[at[k]]);
    const auto series = mp::SeriesNumbers(values);
    numbers.insert(numbers.end(), series.begin(), series.end());
  }
  py::array_t<std::int64_t> Rows(const std::vector<std::int64_t>& numbers) const {
    const std::size_t columns = Columns();
    // Whole rows were appended, so the division leaves no rest: with two varied settings a row has
    // 22 numbers, and 66 numbers make 3 rows. No rows at all give the shape (0, 22).
    py::array_t<std::int64_t> out({numbers.size() / columns, columns});
    // The vector already lies row after row, which is the array's default layout, so one flat copy
    // fills it.
    std::copy(numbers.begin(), numbers.end(), out.mutable_data());
    return out;
  }

  // Set by the constructors and only read afterwards, as commands_ is, so runs on several threads
  // share both without a lock.
  mp::SweepPlan plan_;
  std::vector<mp::Command> commands_;
  int jobs_ = 0;
  // Atomic because Cancel may come from another thread while runs ask for it without the GIL.
  // Nothing here sets it back to false, so a cancelled sweep stays cancelled. Being held by
  // pointer, it would be shared by copies of the object.
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

// Runs once at import and registers the exception, the constants, the helper functions, then the
// two classes. Calls on a plate go through OnPlate or LivePlate and PlateLock; a sweep has no such
// lock and relies on its plan not changing.
PYBIND11_MODULE(_core, m) {
  m.doc() = "The MovePlate core: the exact plate and the runner's sweep runs.";
  RegisterPlateError(m);
  m.attr("IMAGE_WIDTH") = mp::Plate::kImageWidth;
  m.attr("IMAGE_HEIGHT") = mp::Plate::kImageHeight;
  m.def(
      "_read_plan",
      [](const std::string& path) {
        std::string text;
        mp::Reason why;
        bool ok;
        {
          // Ends before the result is looked at, so the ValueError and the bytes object are both
          // made under the GIL.
          py::gil_scoped_release free;  // a FIFO may take its 3 s
          ok = mp::ReadScenarioFile(path, text, why);
        }
        if (!ok) throw py::value_error(why.Within(mp::ReasonCode::CannotLoad, {mp::Printable(path)}).English());
        return py::bytes(text);
      },
      "A plan file's bytes, read as the runner reads one (bounded, a FIFO nobody writes refused after 3 s).");
  m.def(
      "_reasons",
      [] {
        py::list words;
        // Starts at 1 and stops before Count_, so a reason added ahead of Count_ appears in the
        // list without a change here.
        for (int k = 1; k < static_cast<int>(mp::ReasonCode::Count_); ++k) {
          const auto code = static_cast<mp::ReasonCode>(k);
          words.append(py::make_tuple(k, mp::ReasonWords(code, mp::Language::English),
                                      mp::ReasonWords(code, mp::Language::German)));
        }
        return words;
      },
      "Every reason of the catalogue as (code, English, German): {0}.. stand for its arguments, {r} for the "
      "reason it wraps.");
  m.def(
      "_settings",
      [] {
        py::list rows;
        for (const mp::SettingInfo& s : mp::Settings())
          rows.append(py::make_tuple(s.Word, s.Python, s.Start.Min, s.Start.Max, s.Start.Value, s.Caption.German,
                                     s.Tip.English));
        return rows;
      },
      "Each setting as (word, attribute, least, most, default, caption, what it does), from the settings table.");
  m.def(
      "_write_output",
      [](const std::string& path, py::bytes data) {
        // Taken out of the Python object first; the string must live until WriteOutputFile
        // returns, as it gets only a pointer and a length.
        const std::string bytes = data;
        mp::Reason why;
        bool written;
        {
          py::gil_scoped_release free;
          written = mp::WriteOutputFile(path, bytes.data(), bytes.size(), &why);
        }
        if (!written) {
          PyErr_SetString(PyExc_OSError, ("cannot write '" + mp::Printable(path) + "': " + why.English()).c_str());
          throw py::error_already_set();
        }
      },
      "Writes bytes to path as every output of the programs is written (a file replaced whole or not at all).");
  m.def("_usable_cores", &mp::UsableCores,
        "The CPUs this process may run on: its affinity mask, lowered to a cgroup's CPU quota.");

  py::class_<PyPlate> plate(m, "Plate", "The plate: agents, cells and field, the settings, and its own generator.");
  plate.def(py::init<std::uint32_t, std::optional<int>>(), py::arg("seed") = 0, py::arg("threads") = py::none(),
           "A fresh plate whose generator starts at seed (0 is the original program); threads limits the "
           "threads its steps use (default: one per CPU this process may use, as many as start; above 4 per core "
           "it is lowered, with a warning).")
      .def("_live", &IsLive, "Whether __init__ ran.")
      .def("move_mouse",
           OnPlate(+[](PyPlate& p, std::int32_t x, std::int32_t y) { p.Command([&] { p.Plate().MoveMouse(x, y); }); }),
           py::arg("x"), py::arg("y"), "The mouse moves to (x, y) on the plate.")
      .def("step", OnPlate(+[](PyPlate& p, std::int64_t n) { p.Step(n); }), py::arg("n") = 1,
           "n passes of the idle loop: a step each unless paused. The GIL is released meanwhile; Ctrl-C "
           "(KeyboardInterrupt) ends it after the step under way.")
      .def_property("_seed", OnPlate(+[](PyPlate& p) { return p.Plate().Seed(); }),
                    OnPlate(+[](PyPlate& p, std::uint32_t seed) { p.Plate().SetSeed(seed); }),
                    "The generator's start: set now and at every reset.")
      .def_property("_field_on", OnPlate(+[](PyPlate& p) { return p.Plate().FieldOn(); }),
                    OnPlate(+[](PyPlate& p, py::object on) { p.Plate().SetFieldOn(StrictBool(on, "field_on")); }),
                    "\"Zellen markieren\": the field on or off (True or False).")
      .def_property("_paused", OnPlate(+[](PyPlate& p) { return p.Plate().Paused(); }),
                    OnPlate(+[](PyPlate& p, py::object on) {
                      // Reading and toggling happen under one hold of the plate's lock, so no
                      // other call can flip the state between the comparison and the toggle.
                      if (StrictBool(on, "paused") != p.Plate().Paused()) p.Command([&] { p.Plate().TogglePause(); });
                    }),
                    "Whether the plate is paused (set True or False: \"Pause\" when it changes).")
      .def_property("_force", OnPlate(+[](PyPlate& p) { return p.Plate().ForceSign(); }),
                    OnPlate(+[](PyPlate& p, int sign) {
                      if (sign != 1 && sign != -1) throw py::value_error("force is 1 (repel) or -1 (attract), not " + std::to_string(sign));
                      // With the force at 1, setting 1 does nothing and setting -1 toggles once.
                      // The check above leaves no third value.
                      if (sign != p.Plate().ForceSign()) p.Command([&] { p.Plate().ToggleForce(); });
                    }),
                    "The mouse's force: 1 repels, -1 attracts (set it: \"Attract/Repel\" when it changes).")
      .def_property_readonly("_threads", OnPlate(+[](PyPlate& p) { return p.Threads(); }),
                             "The threads a step may use (None: the machine's).")
      .def("stats", OnPlate(&Stats), "The counters of the runner's stats line, as a dict.")
      .def("agents", OnPlate(&Agents), "Every agent in list order: a dict of NumPy arrays.")
      .def("links", OnPlate(&Links),
           "The links as (offsets, targets): agent i links to targets[offsets[i]:offsets[i + 1]].")
      .def("image", OnPlate(&Image), "The visible picture: uint8 array (450, 777, 3), the pixels `png` writes.")
      .def("_png", OnPlate(+[](PyPlate& p, int level) {
             const mp::Bitmap& image = p.Plate().Image();
             std::vector<unsigned char> png;
             {
               py::gil_scoped_release free;
               png = mp::EncodePng(image, level);
             }
             // Copies the finished PNG into a Python object, which needs the GIL; an exception
             // from the encoder would skip this line and take the GIL back on its way out.
             return py::bytes(reinterpret_cast<const char*>(png.data()), png.size());
           }),
           py::arg("level") = 6, "The visible picture as PNG bytes (zlib's level, 1 to 9).")
      .def("_clusters", OnPlate(&Clusters), "The clusters' columns.")
      .def("_state", OnPlate(&StateBytes), "The state file's bytes.")
      .def("_load_state", OnPlate(&LoadBytes), "Takes the state from a state file's bytes.")
      .def("save", OnPlate(&Save), py::arg("path"),
           "Writes the whole state to path, as the runner's `save` does (a regular file is replaced whole, a "
           "link's target written, a device or FIFO written directly); OSError with the reason if it cannot.")
      .def("_load_file", OnPlate(&LoadFile), "Takes the state saved at path; ValueError with what is wrong.")
      .def("run", OnPlate(+[](PyPlate& p, std::string text) { return p.Run(text); }), py::arg("text"),
           "Runs a scenario on this plate and returns the trace the runner prints for it; Ctrl-C "
           "(KeyboardInterrupt) ends it after the step under way.");
  BindCommandsAndSettings(plate);

  // Two constructors share the name: five arguments give a sweep from typed values, two a sweep
  // from a plan file's text and folder, and pybind11 picks by what fits.
  py::class_<PySweep>(m, "_Sweep", "One sweep as the runner plans it.")
      .def(py::init<const std::string&, const PySweep::Vary&, std::pair<std::int64_t, std::int64_t>, std::int64_t,
                    std::int64_t>())
      .def(py::init<const std::string&, const std::string&>(), "From a plan file's text and its folder.")
      .def("runs", &PySweep::Runs, "How many runs.")
      .def("jobs", &PySweep::Jobs, "The plan's runs at once (0: one per core).")
      .def("cancel", &PySweep::Cancel, "Ends the runs under way after their step, and every later one at once.")
      .def("header", &PySweep::Header, "The CSV header line.")
      .def("run_on", &PySweep::RunOn, py::arg("run"), py::arg("plate"), py::arg("at_row"),
           "The rows of run r (numbers, the header's columns) on the fresh plate given, at_row() called after "
           "each row.")
      .def("named", &PySweep::Named, "A message about run r as a failing run is named.")
      .def("probe", &PySweep::Probe,
           "Before any run: ValueError when the plate is paused as the recorded steps begin; else a warning "
           "for each varied setting whose first two values leave the plate the same.")
      .def("run", &PySweep::Run,
           "The rows of run r as numbers (the header's columns; cells 1 for on); raises PlateError with the run "
           "and reason if it fails.");
}
