#include "sweep_workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include "io/fd_io.h"
#include "model/thread_count.h"
#include "io/output_file.h"
#include "script/parse.h"
#include "script/printable.h"
#include "script/script_input.h"
#include "script/experiment_plan.h"
#include "script/sweep_plan.h"

namespace mp {

namespace {

bool Send(int fd, const std::string& text) { return WriteAll(fd, text.data(), text.size()); }

// A worker: its share of the runs, each sent whole as "RUN LENGTH\n" + rows,
// or a failed one as "RUN -LENGTH\n" + why, after which the worker stops.
[[noreturn]] void Work(const SweepPlan& plan, const std::vector<Command>& scenario, int worker, int workers, int fd) {
  UseOneThread();  // runs go side by side, one thread each
  std::signal(SIGINT, SIG_IGN);  // the parent decides when to stop
  std::signal(SIGTERM, SIG_DFL);
  try {
    for (std::int64_t run = plan.firstRun + worker; run < plan.endRun; run += workers) {
      std::string rows;
      Reason why;
      if (!SweepRunRows(plan, run, scenario, rows, why)) {
        const std::string words = SweepRunReason(plan, run, why).English();
        Send(fd, std::to_string(run) + " -" + std::to_string(words.size()) + "\n" + words);
        _exit(0);
      }
      if (!Send(fd, std::to_string(run) + " " + std::to_string(rows.size()) + "\n" + rows)) _exit(1);
    }
  } catch (const std::exception&) {
    _exit(1);
  }
  _exit(0);
}

// Takes whole messages off the front of a worker's bytes: finished runs
// into done, failed ones into failed.
void TakeMessages(std::string& bytes, std::map<std::int64_t, std::string>& done,
                  std::map<std::int64_t, std::string>& failed) {
  for (;;) {
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string::npos) return;
    std::int64_t run = 0, length = 0;
    std::istringstream head(bytes.substr(0, nl));
    head >> run >> length;
    const std::size_t size = static_cast<std::size_t>(length < 0 ? -length : length);
    if (bytes.size() - nl - 1 < size) return;
    (length < 0 ? failed : done)[run] = bytes.substr(nl + 1, size);
    bytes.erase(0, nl + 1 + size);
  }
}


void ShowProgress(std::int64_t done, std::int64_t total, double seconds) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0.0;
  std::fprintf(stderr, "\rmoveplate-script: %lld of %lld runs, %.1f runs/s, %.0f s left   ",
               static_cast<long long>(done), static_cast<long long>(total), rate, left);
}

}  // namespace

// The options' words as a plan, checked in the order they are given.
static bool PlanFromOptions(const SweepOptions& options, ExperimentPlan& experiment, Reason& why,
                            const volatile std::sig_atomic_t* stop) {
  experiment = {};
  SweepPlan& plan = experiment.sweep;
  for (const std::string& v : options.vary) {
    Varied varied;
    if (!ParseVaried(v, varied, why)) return false;
    for (const Varied& earlier : plan.varied)
      if (earlier.variable.setting == varied.variable.setting) {
        why = Reason(ReasonCode::VaryTwice, {varied.variable.Word()});
        return false;
      }
    plan.varied.push_back(varied);
  }
  if (!ParseSeeds(options.seeds, plan)) {
    why = Reason(ReasonCode::SeedsForm, {options.seeds});
    return false;
  }
  plan.steps = options.steps;
  plan.every = options.every;
  if (!CheckSweepPlan(plan, why)) return false;
  experiment.jobs = options.jobs;
  if (options.scenario != "-") {
    experiment.scenarioFile = options.scenario;
    return true;
  }
  // Standard input is read here, where a signal may end the wait.
  if (!ReadScenarioFile("-", experiment.scenarioText, why, [stop] { return *stop != 0; })) {
    why = why.Within(ReasonCode::CannotLoad, {"-"});
    return false;
  }
  return true;
}

CLI::App* AddSweepCommand(CLI::App& app, SweepOptions& o) {
  CLI::App* sweep = app.add_subcommand("sweep", "Runs SCENARIO for every combination of varied settings and seeds "
                                                "and records every run into one CSV.");
  sweep->add_option("--vary", o.vary, "NAME=V1,V2,... or NAME=FROM:TO:STEP, each value within NAME's range: "
                                      "radius 0..200, min-dist 1..50, dist-gelb 5..100, dist-blau 5..100, "
                                      "cells on|off; set before the scenario, or where a line 'NAME $' "
                                      "places it (after the creations, so that it reaches their agents)")
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all();
  sweep->add_option("--seeds", o.seeds, "the seeds of every combination: A..B or S1,S2,... (default 0..0)");
  sweep->add_option("--steps", o.steps, "steps recorded in each run, after the scenario");
  sweep->add_option("--every", o.every, "a row after every K-th of them (default 1)");
  sweep->add_option("--csv", o.csv, "the CSV to write");
  sweep->add_option("--jobs", o.jobs, "worker processes, one thread each (default and most: one per core)")
      ->check(CLI::Range(1, INT_MAX));
  sweep->add_option("--shard", o.shard, "run only the K-th of M parts of the sweep (K/M)");
  sweep->add_option("SCENARIO", o.scenario, "scenario file, or - for standard input");
  CLI::Option* plan = sweep->add_option("--plan", o.plan,
                                        "an experiment plan (docs/plan.md; the window's \"Experiment\" menu writes "
                                        "one) in place of SCENARIO, --vary, --seeds, --steps and --every");
  for (const char* name : {"SCENARIO", "--vary", "--seeds", "--steps", "--every"}) plan->excludes(name);
  sweep->add_option("--save-plan", o.savePlan, "write the plan these options describe to FILE and run nothing")
      ->excludes(plan);
  sweep->parse_complete_callback([sweep, &o] {
    if (o.plan.empty() && !sweep->count("SCENARIO")) throw CLI::RequiredError("SCENARIO (or --plan)");
    if (o.plan.empty() && !sweep->count("--steps")) throw CLI::RequiredError("--steps (or --plan)");
    if (o.savePlan.empty() && !sweep->count("--csv")) throw CLI::RequiredError("--csv");
  });
  return sweep;
}

int RunSweep(const SweepOptions& options, const volatile std::sig_atomic_t* stop) {
  const auto say = [](const std::string& m) { std::cerr << "moveplate-script: " << m << std::endl; };
  ExperimentPlan experiment;
  Reason why;
  if (!options.plan.empty() ? !ReadPlan(options.plan, experiment, why)
                            : !PlanFromOptions(options, experiment, why, stop)) {
    say((options.plan.empty() ? "" : options.plan + ": ") + why.English());
    return *stop != 0 ? 128 + *stop : 2;
  }
  // An output that is one of the sweep's own inputs would lose it.
  const std::pair<std::string, const char*> inputs[] = {{options.plan, "the sweep's plan"},
                                                        {experiment.scenarioFile, "the sweep's scenario"},
                                                        {experiment.startState, "the plan's start state"}};
  for (const auto& [option, output] : {std::pair{"--csv", options.csv}, std::pair{"--save-plan", options.savePlan}})
    for (const auto& [input, what] : inputs)
      if (!output.empty() && !input.empty() && input != "-" && WritesOver(output, input)) {
        say(Reason(ReasonCode::OutputIsInput, {option, Printable(output), what}).English());
        return 2;
      }
  if (!options.savePlan.empty()) {
    const std::string text = PlanText(experiment, options.savePlan);
    if (!WriteOutputFile(options.savePlan, text.data(), text.size(), &why)) {
      say("cannot write '" + options.savePlan + "': " + why.English());
      return 1;
    }
    return 0;
  }
  std::vector<Command> scenario;
  if (!PlanScenario(experiment, scenario, why)) {
    say(why.English());
    return 2;
  }
  if (const std::string notice = ClampedNotice(scenario); !notice.empty()) say(notice);
  std::vector<Reason> warnings;
  if (!ProbeSweep(experiment.sweep, scenario, warnings, why)) {
    say(why.English());
    return 2;
  }
  for (const Reason& warning : warnings) say("warning: " + warning.English());
  SweepPlan& plan = experiment.sweep;
  std::int64_t shard = 1, shards = 1;
  if (!options.shard.empty() && !ParseShard(options.shard, shard, shards)) {
    say(Reason(ReasonCode::ShardForm, {options.shard}).English());
    return 2;
  }
  TakeShard(plan, shard, shards);
  const int jobs = options.jobs > 0 ? options.jobs : experiment.jobs;
  const std::int64_t total = plan.endRun - plan.firstRun;
  // One worker per core at most (more only take turns), and none idle.
  const std::int64_t cores = UsableCores();
  std::int64_t workers = jobs > 0 ? jobs : cores;
  const std::int64_t most = std::max<std::int64_t>(1, std::min(total, cores));
  if (workers > most) {
    if (jobs > 0)
      say("--jobs " + std::to_string(jobs) + " lowered to " + std::to_string(most) + " (" +
          (most == total ? std::string("the number of runs") : std::string("the number of cores")) + ")");
    workers = most;
  }

  std::vector<pid_t> pids;
  std::vector<int> fds;
  std::cout.flush();
  std::cerr.flush();
  for (int w = 0; w < workers && total > 0; ++w) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
      say(std::string("cannot start a worker: ") + std::strerror(errno));
      break;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipeFds[0]);
      for (const int fd : fds) ::close(fd);
      Work(plan, scenario, w, static_cast<int>(workers), pipeFds[1]);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
      ::close(pipeFds[0]);
      say(std::string("cannot start a worker: ") + std::strerror(errno));
      break;
    }
    pids.push_back(pid);
    fds.push_back(pipeFds[0]);
  }

  // Collect whole runs as they come; a signal stops the workers.
  std::map<std::int64_t, std::string> done, failed;
  std::vector<std::string> pending(fds.size());
  std::vector<bool> open(fds.size(), true);
  const bool progress = ::isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  bool stopped = false;
  for (std::size_t left = fds.size(); left > 0;) {
    // Ctrl-C, or a failed run once every run before it has come in: the
    // runs after it no longer matter. (Each worker sends its runs in order
    // and stops at its first failure, so those before it all come.)
    bool failedAfterPrefix = false;
    if (!failed.empty()) {
      failedAfterPrefix = true;
      for (std::int64_t run = plan.firstRun; run < failed.begin()->first && failedAfterPrefix; ++run)
        failedAfterPrefix = done.count(run) > 0;
    }
    if (((stop && *stop) || failedAfterPrefix) && !stopped) {
      stopped = true;
      for (const pid_t pid : pids) ::kill(pid, SIGTERM);
    }
    std::vector<pollfd> polls;
    std::vector<std::size_t> which;
    for (std::size_t k = 0; k < fds.size(); ++k)
      if (open[k]) {
        polls.push_back({fds[k], POLLIN, 0});
        which.push_back(k);
      }
    if (::poll(polls.data(), polls.size(), 200) < 0 && errno != EINTR) break;
    for (std::size_t p = 0; p < polls.size(); ++p) {
      if (!(polls[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const std::size_t k = which[p];
      char buf[1 << 16];
      const ssize_t n = ReadSome(fds[k], buf, sizeof buf);
      if (n > 0) {
        pending[k].append(buf, static_cast<std::size_t>(n));
        TakeMessages(pending[k], done, failed);
      } else {
        open[k] = false;
        ::close(fds[k]);
        --left;
      }
    }
    if (progress) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ShowProgress(static_cast<std::int64_t>(done.size()), total, seconds);
    }
  }
  bool workersFailed = false;
  for (const pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    workersFailed = workersFailed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  if (progress) std::fputs("\n", stderr);

  // Whole runs only, in run order, up to the first that is missing: a
  // prefix of the sweep, whatever stopped it.
  std::string csv = SweepHeader(plan);
  std::int64_t written = 0;
  for (std::int64_t run = plan.firstRun; run < plan.endRun; ++run) {
    const auto found = done.find(run);
    if (found == done.end()) break;
    csv += found->second;
    ++written;
  }
  if (!WriteOutputFile(options.csv, csv.data(), csv.size(), &why)) {
    say("cannot write '" + options.csv + "': " + why.English());
    return 1;
  }
  if (!failed.empty()) {
    say(failed.begin()->second);
    return 1;
  }
  if (stop && *stop) {
    say("stopped after " + std::to_string(written) + " of " + std::to_string(total) + " runs");
    return 128 + *stop;
  }
  if (workersFailed || written != total) {
    say("a worker failed: " + std::to_string(written) + " of " + std::to_string(total) + " runs written");
    return 1;
  }
  return 0;
}

}  // namespace mp
