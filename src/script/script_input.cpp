#include "script/script_input.h"

#include <poll.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "io/fd_io.h"
#include "io/input_file.h"
#include "io/unique_fd.h"

namespace mp {

namespace {

constexpr int kStandardInput = 0;

// Standard input may come slowly (a program writing the scenario), so it
// has no time bound; a stop asked ends the wait.
bool WaitForInput([[maybe_unused]] int fd, const std::function<bool()>& stop) {
#ifdef __EMSCRIPTEN__
  return !(stop && stop());  // Node's standard input cannot be polled: read it as it comes
#endif
  for (;;) {
    if (stop && stop()) return false;
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, 100);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;  // ready, or an error the read reports
  }
}

}  // namespace

bool ReadScenarioFile(const std::string& path, std::string& text, Reason& why, const std::function<bool()>& stop) {
  const bool standardInput = path == "-";
  UniqueFd owned;
  if (!standardInput && !OpenInput(path, owned, why)) return false;
  const int fd = standardInput ? kStandardInput : owned.Get();
  char buf[65536];
  for (;;) {
    if (standardInput && !WaitForInput(fd, stop)) {
      why = Reason(ReasonCode::Stopped);
      return false;
    }
    const ssize_t n = ReadSome(fd, buf, sizeof buf);
    if (n < 0) {
      why = ReadFailure(errno);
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

void LoadBesideScenario(std::vector<Command>& commands, const std::string& scenarioPath) {
  namespace fs = std::filesystem;
  if (scenarioPath == "-") return;
  const fs::path folder = fs::path(scenarioPath).parent_path();
  std::set<std::string> written;
  std::error_code error;
  for (Command& c : commands) {
    if (c.op != Op::Load) {
      if (!c.file.empty()) written.insert(c.file);
      continue;
    }
    if (c.file.empty() || fs::path(c.file).is_absolute() || written.count(c.file) || fs::exists(c.file, error)) continue;
    const fs::path beside = folder / c.file;
    if (!folder.empty() && fs::exists(beside, error)) c.file = beside.string();
  }
}

}  // namespace mp
