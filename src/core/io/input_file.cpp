/*
 * Opens a path for reading without waiting on it and turns failures into reasons. The descriptor's
 * blocking mode tells ReadSome whether its time limit applies.
 */
#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "io/fd_io.h"

namespace mp {

bool OpenInput(const std::string& path, UniqueFd& fd, Reason& why) {
  if (HoldsNul(path)) {
    why = Reason(ReasonCode::PathHasNul);
    return false;
  }
  // Not blocking on the open either: opening a FIFO waits for a writer.
  fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0) {
    // errno is read before Reset, whose close could change it.
    why = Reason::FromErrno(errno);
    fd.Reset();
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    why = Reason::FromErrno(EISDIR);
    fd.Reset();
    return false;
  }
  // Regular files go back to blocking reads; other kinds keep O_NONBLOCK, which makes ReadSome
  // poll with a deadline.
  if (S_ISREG(info.st_mode)) {
    const int mode = ::fcntl(fd.Get(), F_GETFL);
    if (mode < 0 || ::fcntl(fd.Get(), F_SETFL, mode & ~O_NONBLOCK) != 0) {
      why = Reason::FromErrno(errno);
      fd.Reset();
      return false;
    }
  }
  return true;
}

Reason ReadFailure(int error) {
  if (error == ETIMEDOUT) return Reason(ReasonCode::InputSilent, {std::to_string(kInputWaitSeconds)});
  return Reason::FromErrno(error);
}

}  // namespace mp
