// Writing a file so that it is either wholly replaced or left as it was.
#pragma once

#include <cstddef>
#include <string>

namespace mp {

// Writes the bytes to a temporary file in the target's folder and renames it
// into place. On failure the temporary file is removed, an existing file
// keeps its old contents, and why (when given) says what the system reported.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* why = nullptr);

// Creates a fresh file beside path (in its folder, so a rename can put it in
// place) with the mode a plain create would give; its name goes to temp.
// Returns the open descriptor, or -1 with why.
int CreateBeside(const std::string& path, std::string& temp, std::string& why);

}  // namespace mp
