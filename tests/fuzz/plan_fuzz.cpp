// The plan reader takes any bytes: either a plan, or a reason. A plan it
// accepts, written back as text, reads back to the same plan and the same
// text (what the window's "save plan" writes, the runner reads).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/experiment_plan.h"

namespace {

const std::string kFolder = "/nonexistent/plans";  // file names are only joined to it, never opened

bool SamePlan(const mp::ExperimentPlan& a, const mp::ExperimentPlan& b) {
  const mp::SweepPlan &x = a.sweep, &y = b.sweep;
  if (x.varied.size() != y.varied.size()) return false;
  for (std::size_t k = 0; k < x.varied.size(); ++k)
    if (mp::VariedText(x.varied[k]) != mp::VariedText(y.varied[k])) return false;
  return mp::SeedsText(x) == mp::SeedsText(y) && x.steps == y.steps && x.every == y.every && x.Runs() == y.Runs() &&
         a.startState == b.startState && a.scenarioFile == b.scenarioFile && a.scenarioText == b.scenarioText &&
         a.jobs == b.jobs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  mp::ExperimentPlan plan;
  mp::Reason why;
  if (!mp::ParsePlan(text, kFolder, plan, why)) {
    if (why.Empty() || why.English().empty()) std::abort();
    return 0;
  }
  const std::string path = kFolder + "/plan.mpplan";
  const std::string once = mp::PlanText(plan, path);
  mp::ExperimentPlan again;
  if (!mp::ParsePlan(once, kFolder, again, why)) std::abort();
  if (!SamePlan(plan, again) || mp::PlanText(again, path) != once) std::abort();
  return 0;
}
