// The module moveplate._core, wrapped by the package in python/moveplate:
// the exact plate (plate_bindings.cpp), a sweep's runs (sweep_bindings.cpp)
// and the tables and helpers the package reads. Every call is the core's
// own; a step releases the GIL, so plates (each with its own generator) run
// side by side on Python threads.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "bindings.h"
#include "io/output_file.h"
#include "model/reason.h"
#include "model/thread_count.h"
#include "plate/plate.h"
#include "plate/settings.h"
#include "script/printable.h"
#include "script/script_input.h"

using namespace moveplate_python;

// Fills the Python module _core when it is first imported: the exception type and image size
// first, then small helper functions, then the plate and sweep classes through BindPlate and
// BindSweep. The helpers share one pattern for file work: the core call runs inside a block
// without the GIL and leaves its outcome in local C++ variables, and the Python result or
// exception is made only after the block has taken the GIL back.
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
          py::gil_scoped_release free;  // a FIFO may take its 3 s
          ok = mp::ReadScenarioFile(path, text, why);
        }
        if (!ok) throw py::value_error(why.Within(mp::ReasonCode::CannotLoad, {mp::Printable(path)}).English());
        // Handed back as bytes, so a text that is not valid UTF-8 causes no decoding error here.
        return py::bytes(text);
      },
      "A plan file's bytes, read as the runner reads one (bounded, a FIFO nobody writes refused after 3 s).");
  m.def(
      "_reasons",
      [] {
        py::list words;
        // Code 0 is left out and Count_ is the end, not a reason: with Count_ at 4 the list would
        // hold codes 1, 2 and 3.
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
          rows.append(py::make_tuple(s.word, s.python, s.start.min, s.start.max, s.start.value, s.caption.german,
                                     s.tip.english));
        return rows;
      },
      "Each setting as (word, attribute, least, most, default, caption, what it does), from the settings table.");
  m.def(
      "_write_output",
      [](const std::string& path, py::bytes data) {
        // Copied while the GIL is still held, so the writing below touches no Python object.
        const std::string bytes = data;
        mp::Reason why;
        bool written;
        {
          py::gil_scoped_release free;
          written = mp::WriteOutputFile(path, bytes.data(), bytes.size(), &why);
        }
        if (!written) {
          // The exception is set with the GIL held again; error_already_set then carries it out
          // through pybind11 as an OSError.
          PyErr_SetString(PyExc_OSError, ("cannot write '" + mp::Printable(path) + "': " + why.English()).c_str());
          throw py::error_already_set();
        }
      },
      "Writes bytes to path as every output of the programs is written (a file replaced whole or not at all).");
  m.def("_usable_cores", &mp::UsableCores,
        "The CPUs this process may run on: its affinity mask, lowered to a cgroup's CPU quota.");

  BindPlate(m);
  BindSweep(m);
}
