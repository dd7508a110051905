// The class moveplate._core._Sweep: one sweep as the runner plans it, its
// runs computed on the caller's threads (the package's sweep and Dask).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings.h"
#include "model/errors.h"
#include "plate/plate.h"
#include "plate/settings.h"
#include "script/commands.h"
#include "script/experiment_plan.h"
#include "script/parse.h"
#include "script/script_input.h"
#include "script/sweep_plan.h"

namespace moveplate_python {

namespace {

// One sweep, planned from typed values as the runner plans it from its
// options; its runs are what the runner's workers compute, row for row.
class PySweep {
 public:
  using Vary = std::vector<std::pair<std::string, std::vector<std::int32_t>>>;
  PySweep(const std::string& scenario, const Vary& vary, std::pair<std::int64_t, std::int64_t> seeds,
          std::int64_t steps, std::int64_t every) {
    for (const auto& [name, values] : vary) {
      const std::optional<mp::Variable> variable = mp::VariableNamed(name);
      if (!variable) throw py::value_error("vary takes " + mp::VariableNames(" or ") + ", not '" + name + "'");
      plan_.varied.push_back({*variable, values});
    }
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
    if (!mp::CheckSweepScenario(plan_, parsed.commands, why)) throw py::value_error(why.English());
    commands_ = parsed.commands;
  }
  // A plan file's text, its file names taken within folder.
  PySweep(const std::string& planText, const std::string& folder) {
    mp::ExperimentPlan experiment;
    mp::Reason why;
    if (!mp::ParsePlan(planText, folder, experiment, why) || !mp::PlanScenario(experiment, commands_, why))
      throw py::value_error(why.English());
    plan_ = experiment.sweep;
    jobs_ = experiment.jobs;
  }
  std::int64_t Runs() const { return plan_.Runs(); }
  int Jobs() const { return jobs_; }
  // Runs under way end after their step; runs asked for later end at once.
  void Cancel() { cancelled_->store(true); }
  std::string Header() const { return mp::SweepHeader(plan_); }
  // Run r's rows as numbers, a row each (the header's columns; the field
  // switch 1 for on): what its CSV rows say, never written as text first.
  py::array_t<std::int64_t> Run(std::int64_t run) const {
    if (run < 0 || run >= plan_.Runs()) throw py::index_error("no such run");
    std::string rows;
    std::vector<std::int64_t> numbers;
    mp::Reason why;
    bool ok;
    {
      py::gil_scoped_release free;
      mp::UseOneThread();  // runs go side by side, one thread each
      mp::Plate plate(mp::Plate::Headless);
      ok = mp::SweepRunRowsOn(plate, plan_, run, commands_, rows, why, [this] { return cancelled_->load(); },
                              [&](const mp::Plate&, const mp::SeriesValues& values) {
                                AddRow(run, values, numbers);
                                return true;
                              });
    }
    if (!ok) RaisePlateError(mp::SweepRunReason(plan_, run, why));
    return Rows(numbers);
  }

  // Run r on the fresh Plate object given, at_row() called with the GIL
  // after each row (its exception ends the run and is raised again).
  py::array_t<std::int64_t> RunOn(std::int64_t run, py::object plateObject, py::object atRow) const {
    if (run < 0 || run >= plan_.Runs()) throw py::index_error("no such run");
    PyPlate& target = LivePlate(plateObject);
    std::string rows;
    std::vector<std::int64_t> numbers;
    mp::Reason why;
    bool ok;
    std::optional<py::error_already_set> raised;
    {
      const PlateLock held(target);
      py::gil_scoped_release free;
      mp::UseOneThread();
      ok = mp::SweepRunRowsOn(target.Plate(), plan_, run, commands_, rows, why,
                              [this] { return cancelled_->load(); },
                              [&](const mp::Plate&, const mp::SeriesValues& values) {
                                AddRow(run, values, numbers);
                                py::gil_scoped_acquire gil;
                                try {
                                  atRow();
                                  return true;
                                } catch (py::error_already_set& e) {
                                  raised.emplace(std::move(e));
                                  return false;
                                }
                              });
    }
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
      ok = mp::ProbeSweep(plan_, commands_, warnings, why);
    }
    if (!ok) throw py::value_error(why.English());
    std::vector<std::string> words;
    for (const mp::Reason& warning : warnings) words.push_back(warning.English());
    return words;
  }

 private:
  std::size_t Columns() const { return 1 + plan_.varied.size() + 19; }
  // A row's numbers: the run, its varied values, then the series' (as its text row has them).
  void AddRow(std::int64_t run, const mp::SeriesValues& values, std::vector<std::int64_t>& numbers) const {
    numbers.push_back(run);
    const std::vector<std::size_t> at = plan_.ValuesOf(run);
    for (std::size_t k = 0; k < plan_.varied.size(); ++k) numbers.push_back(plan_.varied[k].values[at[k]]);
    const auto series = mp::SeriesNumbers(values);
    numbers.insert(numbers.end(), series.begin(), series.end());
  }
  py::array_t<std::int64_t> Rows(const std::vector<std::int64_t>& numbers) const {
    const std::size_t columns = Columns();
    py::array_t<std::int64_t> out({numbers.size() / columns, columns});
    std::copy(numbers.begin(), numbers.end(), out.mutable_data());
    return out;
  }

  mp::SweepPlan plan_;
  std::vector<mp::Command> commands_;
  int jobs_ = 0;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

void BindSweep(py::module_& m) {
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

}  // namespace moveplate_python
