// The plate behind a Python object. Python threads may share one: every
// method holds the plate's own lock (a second thread waits for it, without
// the GIL), and a long call looks for signals between steps, so Ctrl-C
// ends it with the plate after its last whole step.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "model/reason.h"
#include "plate/plate.h"

namespace moveplate_python {

namespace py = pybind11;

// moveplate.PlateError, made once with the module: its message in English,
// its attribute `german` the window's words (the error box's text).
py::object& PlateErrorType();
void RegisterPlateError(py::module_& m);
[[noreturn]] void RaisePlateError(const std::string& english, const std::string& german);
[[noreturn]] void RaisePlateError(const mp::Reason& why);

class PyPlate {
 public:
  PyPlate(std::uint32_t seed, std::optional<int> threads);

  mp::Plate& Plate() { return plate_; }
  std::optional<int> Threads() const { return threads_; }
  std::recursive_mutex& Mutex() { return mutex_; }

  // A command as the window runs it: a plate error raises PlateError with
  // the box's text; whatever the command changed before stays.
  template <typename F>
  void Command(F&& f) {
    UseThreads();
    if (const std::optional<mp::Reason> why = mp::RaisedReason(f)) RaiseShown(*why);
  }
  // A plate's error as the error box shows it: German with its full stop.
  [[noreturn]] static void RaiseShown(const mp::Reason& why);

  void Step(std::int64_t n);
  std::string Run(const std::string& text);
  void UseThreads();

 private:
  mp::Plate plate_;
  std::optional<int> threads_;
  // Recursive: a signal handler run between steps may use the plate too.
  std::recursive_mutex mutex_;
};

// self as a plate whose __init__ ran; TypeError otherwise (an object made
// by __new__ alone, or by a pickle without a state, has no plate).
PyPlate& LivePlate(py::handle self);
bool IsLive(py::handle self);

// The plate's lock, held for a method's whole call.
class PlateLock {
 public:
  explicit PlateLock(PyPlate& p);

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

// f(plate, args...) as a method: on a live plate, under its lock.
template <typename R, typename... A>
auto OnPlate(R (*f)(PyPlate&, A...)) {
  return [f](py::handle self, A... a) -> R {
    PyPlate& p = LivePlate(self);
    const PlateLock held(p);
    return f(p, std::move(a)...);
  };
}

}  // namespace moveplate_python
