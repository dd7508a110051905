// An experiment plan: a sweep written down as a small text file (its form is
// in docs/plan.md), so the window, the runner and Python run the same runs
// from it and give the same CSV.
#pragma once

#include <string>
#include <vector>

#include "model/reason.h"
#include "script/commands.h"
#include "script/sweep_plan.h"

namespace mp {

struct ExperimentPlan {
  SweepPlan sweep;           // varied settings, seeds, steps, every
  std::string startState;    // the state every run starts from; empty: a fresh plate
  std::string scenarioFile;  // the scenario's file, or
  std::string scenarioText;  // its lines, written in the plan
  int jobs = 0;              // runs at once; 0: one per core
};

// Reads the plan at path; file names in it are taken beside the plan.
bool ReadPlan(const std::string& path, ExperimentPlan& plan, Reason& why);
// The plan in text, its relative file names taken within folder.
bool ParsePlan(const std::string& text, const std::string& folder, ExperimentPlan& plan, Reason& why);
// The plan as a file at path writes it: file names relative to the plan's
// folder where that is shorter.
std::string PlanText(const ExperimentPlan& plan, const std::string& path);

// What every run does after its seed and settings, and the start state's
// load before them: the plan's sweep made ready to run.
bool PlanScenario(ExperimentPlan& plan, std::vector<Command>& scenario, Reason& why);

}  // namespace mp
