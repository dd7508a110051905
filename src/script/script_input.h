// Reading a scenario file for the runner, within a bound.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/reason.h"
#include "script/commands.h"

namespace mp {

// A scenario is a short text: anything larger is refused rather than read
// into memory (a device like /dev/zero never ends).
inline constexpr std::size_t kMaxScenarioBytes = std::size_t{16} << 20;

// Reads the file ("-" for standard input) into text. On failure, why says
// what the system reported, that the file is too large, that nothing came
// in time (a FIFO: see OpenInput), or that stop() asked to stop while
// standard input was awaited.
bool ReadScenarioFile(const std::string& path, std::string& text, Reason& why,
                      const std::function<bool()>& stop = {});

// A state a scenario file loads by a relative name that is not there (from
// where it runs) but is beside the scenario is taken from beside it: a
// recorded session and its start state move together. A name the scenario
// itself writes before it loads it stays as it is.
void LoadBesideScenario(std::vector<Command>& commands, const std::string& scenarioPath);

}  // namespace mp
