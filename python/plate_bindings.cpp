// The class moveplate._core.Plate: the commands and settings bound from the
// command table, the switches, the readings, and the state as bytes and
// files. Every call holds the plate's lock; a step and a file's reading or
// writing release the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "bindings.h"
#include "plate/plate.h"
#include "plate/state_file.h"
#include "raster/png.h"
#include "script/commands.h"
#include "script/printable.h"

namespace moveplate_python {

namespace {

// A bound command's docstring: its control's caption and what it does,
// and its word in a scenario.
std::string DocOf(const mp::CommandInfo& c) {
  // With a caption C, a tip T and the word w the result is "C": T (the scenario's `w`). Without a
  // caption it is just: the scenario's `w`.
  std::string doc;
  // A null English caption marks a command without one; its tip is then not read either. The same
  // test decides on the closing bracket below, so the two must stay alike.
  if (c.caption.english) doc.append("\"").append(c.caption.english).append("\": ").append(c.tip.english).append(" (");
  doc.append("the scenario's `").append(c.word).append("`");
  if (c.caption.english) doc.append(")");
  return doc + ".";
}

// The table's commands that take nothing but the plate, as methods by their
// Python names; each setting as an attribute "_" + its Python name (the
// package makes the public one, which warns of a value outside the range).
void BindCommandsAndSettings(py::class_<PyPlate>& plate) {
  for (const mp::CommandInfo& c : mp::Commands()) {
    // Three kinds of row get no method here: those without a Python name, those that take
    // arguments, and those without a run function. Commands with arguments, such as moving the
    // mouse, are bound by hand in BindPlate.
    if (!c.python || c.args != mp::Args::None || !c.run) continue;
    // Built once while binding and captured by value together with run, so the method does not
    // look into the table again when it is called.
    const mp::Command command = mp::Command::Of(c.op);
    const auto run = c.run;
    // self arrives as a bare handle and LivePlate turns it into the PyPlate, before the lock is
    // taken. The lock then covers the whole command.
    plate.def(c.python, [command, run](py::handle self) {
      PyPlate& p = LivePlate(self);
      const PlateLock held(p);
      p.Command([&] { run(p.Plate(), command); });
    }, DocOf(c).c_str());
  }
  for (const mp::SettingInfo& s : mp::Settings()) {
    // The id is copied out for the two lambdas; a captured reference to the loop's s would rest on
    // the table row instead.
    const mp::SettingId id = s.id;
    plate.def_property(
        std::string("_").append(s.python).c_str(),
        [id](py::handle self) {
          PyPlate& p = LivePlate(self);
          const PlateLock held(p);
          return p.Plate().Get(id).value;
        },
        [id](py::handle self, int value) {
          PyPlate& p = LivePlate(self);
          const PlateLock held(p);
          // A change goes through Command, as the commands above do; the getter reads the plate
          // directly under the lock.
          p.Command([&] { p.Plate().Set(id, value); });
        },
        (std::string(s.tip.english) + " (clamped into its range)").c_str());
  }
}

// True and False only (NumPy's too): None, numbers and NaN are not switches.
bool StrictBool(const py::object& v, const char* name) {
  // The number 1 does not pass here: True is an int in Python, but 1 is no bool object.
  if (py::isinstance<py::bool_>(v)) return v.cast<bool>();
  if (py::str(py::type::of(v).attr("__name__")).cast<std::string>() == "bool_") return v.attr("__bool__")().cast<bool>();
  // For field_on = 1 the message reads: field_on takes True or False, not 1.
  throw py::type_error(std::string(name) + " takes True or False, not " + py::repr(v).cast<std::string>());
}

// Made in place (measured first): the state is never held twice beside the
// plate.
py::bytes StateBytes(PyPlate& p) {
  std::uint64_t size;
  // Optional, so that the stream can be built inside the block without the GIL and still be there
  // for Write further down.
  std::optional<mp::StateStream> state;
  {
    py::gil_scoped_release free;
    state.emplace(p.Plate());
    size = state->Measure();
  }
  // Checked before the cast to the signed Py_ssize_t, where a larger size would not fit. pybind11
  // turns bad_alloc into a MemoryError.
  if (size > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) throw std::bad_alloc();
  // A null source makes a bytes object of that length with its contents unset, so Write must
  // deliver exactly the size Measure gave. The plate must not change between the two passes; the
  // plate's lock, held for the whole call, sees to that.
  py::bytes bytes = py::reinterpret_steal<py::bytes>(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
  if (!bytes) throw py::error_already_set();
  char* to = PyBytes_AS_STRING(bytes.ptr());
  {
    py::gil_scoped_release free;
    // Each piece lands behind the last: after pieces of 100 and 50 bytes, to stands 150 bytes past
    // the start. Writing without the GIL works because no other Python code has the new object
    // yet.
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
    // Raised only once the block above has ended, since setting a Python exception needs the GIL.
    PyErr_SetString(PyExc_OSError, ("cannot save '" + mp::Printable(path) + "': " + why.English()).c_str());
    throw py::error_already_set();
  }
}

// A refused file becomes a ValueError even when it could not be opened, unlike Save, whose
// failures are OSErrors. The plate's lock stays held while the GIL is away.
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
  // A copy of the bytes made under the GIL; it outlives the block below, which reads it through a
  // plain pointer.
  const std::string bytes = given;
  mp::Reason why;
  bool loaded;
  {
    py::gil_scoped_release free;
    loaded = mp::LoadStateFromBytes(p.Plate(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), why);
  }
  if (!loaded) throw py::value_error("cannot load the state: " + why.English());
}

}  // namespace

// Registers the class with its hand-written methods, then adds those from the command and settings
// tables. The + before a lambda turns it into a plain function pointer, the same form that &Stats
// has, so OnPlate can wrap both alike.
void BindPlate(py::module_& m) {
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
                      // The plate only offers a toggle, so the wanted value is compared first:
                      // setting True on a paused plate does nothing, setting False toggles once.
                      if (StrictBool(on, "paused") != p.Plate().Paused()) p.Command([&] { p.Plate().TogglePause(); });
                    }),
                    "Whether the plate is paused (set True or False: \"Pause\" when it changes).")
      .def_property("_force", OnPlate(+[](PyPlate& p) { return p.Plate().ForceSign(); }),
                    OnPlate(+[](PyPlate& p, int sign) {
                      // 0 and 2, say, are refused here; past this line a sign that differs from
                      // the current one must be its opposite, so one toggle is enough.
                      if (sign != 1 && sign != -1) throw py::value_error("force is 1 (repel) or -1 (attract), not " + std::to_string(sign));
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
               // Compressing needs no Python object, so other threads may run meanwhile; the bytes
               // object is made from the finished vector after the GIL is back.
               py::gil_scoped_release free;
               png = mp::EncodePng(image, level);
             }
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
  // Adds to the class made above, so it has to follow its creation.
  BindCommandsAndSettings(plate);
}

}  // namespace moveplate_python
