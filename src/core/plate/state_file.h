// Saving the plate's whole state to a file and loading it back, so a run
// goes on exactly where it stopped. The format is in docs/STATE_FORMAT.md.
#pragma once

#include <string>

namespace mp {

class Plate;

inline constexpr unsigned kStateFormatVersion = 1;

// Writes to a temporary file beside the target and renames it into place.
bool SaveState(const Plate& plate, const std::string& path, std::string& why);

// Reads the file whole and checks it before anything changes: on failure the
// plate is as it was and why says what is wrong with the file.
bool LoadState(Plate& plate, const std::string& path, std::string& why);

}  // namespace mp
