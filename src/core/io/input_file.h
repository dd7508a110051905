// Opening a file to read so that nothing waits for ever on it: a FIFO
// nobody writes to, a terminal or a socket is read only while something
// comes within kInputWaitSeconds (see ReadSome); a regular file as usual.
#pragma once

#include <string>

#include "io/unique_fd.h"
#include "model/reason.h"

namespace mp {

// False with the reason: a path with a NUL byte, a folder, or what the
// system said.
bool OpenInput(const std::string& path, UniqueFd& fd, Reason& why);

// Why a read failed: the system's errno, or that nothing came in time.
Reason ReadFailure(int error);

// A path handed over as bytes (Python, a file dialog) must not end early at
// a NUL byte: the rest would silently name another file.
inline bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace mp
