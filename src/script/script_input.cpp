#include "script/script_input.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "io/fd_io.h"
#include "io/unique_fd.h"

namespace mp {

namespace {

constexpr int kStandardInput = 0;

}  // namespace

bool ReadScenarioFile(const std::string& path, std::string& text, Reason& why) {
  const bool standardInput = path == "-";
  UniqueFd owned(standardInput ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = standardInput ? kStandardInput : owned.Get();
  if (fd < 0) {
    why = Reason::FromErrno(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    why = Reason::FromErrno(EISDIR);
    return false;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ReadSome(fd, buf, sizeof buf);
    if (n < 0) {
      why = Reason::FromErrno(errno);
      return false;
    }
    if (n == 0) return true;
    if (text.size() + static_cast<std::size_t>(n) > kMaxScenarioBytes) {
      why = Reason(ReasonCode::ScenarioTooLarge, {std::to_string(kMaxScenarioBytes >> 20)});
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace mp
