/*
 * Reads a whole scenario into text, from a file or, for the path "-", from standard input, and
 * puts the reason in why when it fails.
 */
#include "script_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mp {

bool ReadScenarioFile(const std::string& path, std::string& text, std::string& why) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  // A directory can be opened for reading, so it is turned away here, before the first read.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    why = std::strerror(EISDIR);
    if (!standardInput) ::close(fd);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    // Tested before the append, and counting whatever text already held when the call was made.
    if (text.size() + static_cast<std::size_t>(n) > kMaxScenarioBytes) {
      why = "larger than " + std::to_string(kMaxScenarioBytes >> 20) + " MiB, the most a scenario may hold";
      ok = false;
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (!standardInput) ::close(fd);
  return ok;
}

}  // namespace mp
