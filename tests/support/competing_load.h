// CPU-bound processes competing with this one for the cores, as other
// programs on a user's machine do. Started in the constructor, killed and
// reaped in the destructor, and killed with their parent should it die first.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace mp::test {

class CompetingLoad {
 public:
  // The cores this process may run on.
  static int Cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  }

  // count processes, each pinned to a core of its own in turn, or unpinned.
  explicit CompetingLoad(int count, bool pinned = true) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int core = 0;
    for (int k = 0; k < count; ++k) {
      while (pinned && core < CPU_SETSIZE && !CPU_ISSET(core, &allowed)) ++core;
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (pinned && core < CPU_SETSIZE) {
          cpu_set_t one;
          CPU_ZERO(&one);
          CPU_SET(core, &one);
          sched_setaffinity(0, sizeof one, &one);
        }
        for (;;) asm volatile("");
      }
      if (pid > 0) pids_.push_back(pid);
      ++core;
    }
  }
  ~CompetingLoad() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  CompetingLoad(const CompetingLoad&) = delete;
  CompetingLoad& operator=(const CompetingLoad&) = delete;

 private:
  std::vector<pid_t> pids_;
};

}  // namespace mp::test
