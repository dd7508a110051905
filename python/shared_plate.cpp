/*
 * Runs a plate's long calls without holding up other Python threads, and turns plate errors into
 * Python exceptions. Step and Run apply the plate's thread count, compute with the GIL released
 * and keep a failure as C++ data until the GIL is back, because raising builds Python objects.
 * SignalLook takes the GIL back now and then so that signal handlers can run. RegisterPlateError
 * has to fill the shared exception type before PlateError can be raised.
 */
#include "shared_plate.h"

#include <atomic>
#include <chrono>
#include <sstream>

#include "model/errors.h"
#include "model/thread_count.h"
#include "plate/stepping.h"
#include "script/parse.h"
#include "script/scenario_run.h"

namespace moveplate_python {

namespace {

// How often a long call looks for signals: Ctrl-C is taken well within 0.2 s.
constexpr std::chrono::milliseconds kSignalLook{50};

// Between steps, with the GIL released: true when a signal handler raised
// (KeyboardInterrupt), which then stays set for the caller to raise.
class SignalLook {
 public:
  // A call within 50 ms of the last look returns false even when that look raised, so a loop has
  // to stop at the first true; WasRaised keeps the answer for afterwards.
  bool Raised() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + kSignalLook;
    py::gil_scoped_acquire gil;
    raised_ = PyErr_CheckSignals() != 0;
    return raised_;
  }
  bool WasRaised() const { return raised_; }

 private:
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now() + kSignalLook;
  bool raised_ = false;
};

}  // namespace

py::object& PlateErrorType() {
  static py::object type;
  return type;
}

void RegisterPlateError(py::module_& m) {
  PlateErrorType() = py::exception<mp::PlateError>(m, "PlateError", PyExc_RuntimeError);
  PlateErrorType().attr("__doc__") =
      "An error the plate raises, or a run or sweep that fails: str() says it in English; the attribute "
      "`german` holds the window's words (for a step or command, the text its error box shows).";
  // A PlateError made by calling the type from Python has no german of its own and finds this
  // empty one on the class.
  PlateErrorType().attr("german") = "";
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const mp::PlateError& e) {
      try {
        PyPlate::RaiseShown(e.Why());
      } catch (py::error_already_set& set) {
        // A translator has to return with the Python error set; the C++ exception took it over
        // when constructed, so it is put back.
        set.restore();
      }
    }
  });
}

void RaisePlateError(const std::string& english, const std::string& german) {
  py::object error = PlateErrorType()(english);
  error.attr("german") = german;
  // Has to come before the throw: error_already_set's constructor takes over whatever Python error
  // is pending.
  PyErr_SetObject(PlateErrorType().ptr(), error.ptr());
  throw py::error_already_set();
}

void RaisePlateError(const mp::Reason& why) { RaisePlateError(why.English(), why.German()); }

void PyPlate::RaiseShown(const mp::Reason& why) {
  RaisePlateError(why.English(), mp::ErrorDisplayText(why.German()));
}

PyPlate::PyPlate(std::uint32_t seed, std::optional<int> threads) : plate_(mp::Plate::Headless), threads_(threads) {
  if (threads && *threads < 1) throw py::value_error("threads must be 1 or more");
  if (threads) {
    mp::Reason lowered, why;
    if (!mp::UseThreads(*threads, lowered, why)) throw std::runtime_error(why.English());
    if (!lowered.Empty()) {
      // Threads() and later UseThreads calls then go by the lowered count.
      threads_ = mp::MostThreads();
      // Nonzero means a warning filter made the warning an exception; construction then fails with
      // it.
      if (PyErr_WarnEx(PyExc_RuntimeWarning, lowered.English().c_str(), 1) != 0) throw py::error_already_set();
    }
  } else if (static std::atomic<bool> said{false}; !said.exchange(true)) {
    // The default, lowered to what the system starts: said once a process.
    if (const mp::Reason notice = mp::DefaultThreadsNotice(); !notice.Empty())
      if (PyErr_WarnEx(PyExc_RuntimeWarning, notice.English().c_str(), 1) != 0) throw py::error_already_set();
  }
  plate_.SetSeed(seed);
}

void PyPlate::UseThreads() {
  mp::Reason lowered, why;
  if (!threads_) {
    mp::UseDefaultThreads();  // whatever another plate told this thread before
  } else if (!mp::UseThreads(*threads_, lowered, why)) {
    throw std::runtime_error(why.English());
  }
}

void PyPlate::Step(std::int64_t n) {
  if (n < 0) throw py::value_error("step takes a count of 0 or more");
  std::optional<mp::Reason> failed;
  SignalLook signals;
  {
    py::gil_scoped_release free;
    UseThreads();
    // The count is tested first, so n = 0 takes no step and no look follows the last one.
    for (std::int64_t k = 0; k < n && !signals.Raised(); ++k) {
      mp::StepOutcome outcome = mp::TakeIdleStep(plate_);
      if (outcome.kind == mp::StepOutcome::Failed) {
        failed = std::move(outcome.why);
        break;
      }
    }
  }
  if (signals.WasRaised()) throw py::error_already_set();
  if (failed) RaiseShown(*failed);
}

std::string PyPlate::Run(const std::string& text) {
  const mp::ParseResult parsed = mp::ParseScenario(text);
  if (!parsed.ok()) throw py::value_error(parsed.error.English());
  std::ostringstream trace;
  mp::Reason problem;
  mp::RunEnd end;
  SignalLook signals;
  {
    py::gil_scoped_release free;
    UseThreads();
    end = mp::RunScenario(parsed.commands, plate_, trace, problem, [&signals] { return signals.Raised(); });
  }
  // Tested before end, so that a run stopped by a signal raises the handler's exception, whatever
  // end was returned.
  if (signals.WasRaised()) throw py::error_already_set();
  if (end == mp::RunEnd::OutOfMemory) throw std::bad_alloc();
  if (end != mp::RunEnd::Finished) RaisePlateError(problem);
  return trace.str();
}

namespace {

// Where pybind11 keeps the plate of a Plate object, and whether it was made.
py::detail::value_and_holder HolderOf(py::handle self) {
  auto* instance = reinterpret_cast<py::detail::instance*>(self.ptr());
  return instance->get_value_and_holder(py::detail::get_type_info(typeid(PyPlate)));
}

}  // namespace

// The type test has to come first: HolderOf casts the pointer without checking it.
bool IsLive(py::handle self) { return py::isinstance<PyPlate>(self) && HolderOf(self).holder_constructed(); }

PyPlate& LivePlate(py::handle self) {
  if (!IsLive(self))
    throw py::type_error("this Plate was never initialised: make plates with moveplate.Plate(...) or Plate.load(...)");
  return *HolderOf(self).value_ptr<PyPlate>();
}

PlateLock::PlateLock(PyPlate& p) : lock_(p.Mutex(), std::try_to_lock) {
  if (!lock_.owns_lock()) {
    // Waiting with the GIL held would deadlock with a holder that is in SignalLook::Raised. The
    // GIL is taken back only once the plate's lock is owned.
    py::gil_scoped_release free;  // the holder may need the GIL to finish
    lock_.lock();
  }
}

}  // namespace moveplate_python
