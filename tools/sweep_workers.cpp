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
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "io/fd_io.h"
#include "io/unique_fd.h"
#include "model/thread_count.h"
#include "io/output_file.h"
#include "script/parse.h"
#include "script/printable.h"
#include "script/script_input.h"
#include "script/experiment_plan.h"
#include "script/sweep_plan.h"
#include "sweep_results.h"

namespace mp {

namespace {

bool Send(int fd, const std::string& text) { return WriteAll(fd, text.data(), text.size()); }

// A run's rows travel in pieces of about this size, not held until it ends.
constexpr std::size_t kRowsPiece = 1 << 16;

// A worker: its share of the runs from `first` on, each sent as "RUN
// +LENGTH\n" + rows while it goes and "RUN LENGTH\n" + its last rows at its
// end, or a failed one as "RUN -LENGTH\n" + why, after which the worker stops.
[[noreturn]] void Work(const SweepPlan& plan, std::int64_t first, const std::vector<Command>& scenario, int worker,
                       int workers, int fd) {
  UseOneThread();  // runs go side by side, one thread each
  std::signal(SIGINT, SIG_IGN);  // the parent decides when to stop
  std::signal(SIGTERM, SIG_DFL);
  const auto send = [fd](std::int64_t run, const char* kind, const std::string& bytes) {
    if (!Send(fd, std::to_string(run) + " " + kind + std::to_string(bytes.size()) + "\n" + bytes)) _exit(1);
  };
  std::int64_t run = first + worker;
  try {
    for (; run < plan.endRun; run += workers) {
      std::string rows;
      Reason why;
      Plate plate(Plate::Headless);
      const auto piece = [&](const Plate&, const SeriesValues&) {
        if (rows.size() >= kRowsPiece) {
          send(run, "+", rows);
          rows.clear();
        }
        return true;
      };
      const bool ran = SweepRunRowsOn(plate, plan, run, scenario, rows, why, {}, piece);
      if (!ran) {
        send(run, "-", SweepRunReason(plan, run, why).English());
        _exit(0);
      }
      send(run, "", rows);
    }
  } catch (const std::bad_alloc&) {
    send(run, "-", SweepRunReason(plan, run, Reason(ReasonCode::OutOfMemory)).English());
    _exit(0);
  } catch (const std::exception&) {
    _exit(1);
  }
  _exit(0);
}

// Takes whole messages off the front of a worker's bytes: rows to results,
// failed runs into failed. False when results cannot be written.
bool TakeMessages(std::string& bytes, SweepResults& results, std::map<std::int64_t, std::string>& failed,
                  Reason& why) {
  for (;;) {
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string::npos) return true;
    std::int64_t run = 0, length = 0;
    const std::string head = bytes.substr(0, nl);
    const std::size_t gap = head.find(' ');
    const char kind = gap + 1 < head.size() ? head[gap + 1] : ' ';
    run = std::stoll(head.substr(0, gap));
    length = std::stoll(head.substr(gap + 1 + (kind == '+' || kind == '-' ? 1 : 0)));
    const std::size_t size = static_cast<std::size_t>(length);
    if (bytes.size() - nl - 1 < size) return true;
    const std::string_view body(bytes.data() + nl + 1, size);
    if (kind == '-') failed[run] = std::string(body);
    else if (!results.Take(run, body, kind != '+', why)) return false;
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
  // A file is only named in the plan, while standard input can be read just once, so its text is
  // kept in the plan itself.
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
  std::string ranges;
  for (const mp::SettingInfo& s : mp::Settings())
    ranges += std::string(s.word) + " " + std::to_string(s.start.min) + ".." + std::to_string(s.start.max) + ", ";
  sweep->add_option("--vary", o.vary, "NAME=V1,V2,... or NAME=FROM:TO:STEP, each value within NAME's range: " +
                                          ranges + "cells on|off; set before the scenario, or where a line 'NAME $' "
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

namespace {

// A worker process and the read end of its pipe.
struct Worker {
  pid_t pid = -1;
  UniqueFd fd;
  std::string pending;  // bytes of messages not yet whole
};

// Forks up to `workers` workers over the runs from `first` on; fewer where
// the system refuses one (said once).
std::vector<Worker> StartWorkers(const SweepPlan& plan, std::int64_t first, const std::vector<Command>& scenario,
                                 int workers, const std::function<void(const std::string&)>& say) {
  std::vector<Worker> running;
  std::cout.flush();
  std::cerr.flush();
  for (int w = 0; w < workers && first < plan.endRun; ++w) {
    int ends[2];
    if (::pipe(ends) != 0) {
      say(std::string("cannot start a worker: ") + std::strerror(errno));
      break;
    }
    UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
      readEnd.Reset();
      for (Worker& other : running) other.fd.Reset();  // only the parent reads the others
      Work(plan, first, scenario, w, workers, writeEnd.Get());
    }
    writeEnd.Reset();
    if (pid < 0) {
      say(std::string("cannot start a worker: ") + std::strerror(errno));
      break;
    }
    running.push_back({pid, std::move(readEnd), {}});
  }
  return running;
}

// Takes whole runs as they come until every worker has closed its pipe; a
// signal, a failed run once every run before it has come in, or a write that
// failed stops the workers.
void Collect(std::vector<Worker>& running, SweepResults& results, std::map<std::int64_t, std::string>& failed,
             bool& writeFailed, Reason& why, std::int64_t total, const volatile std::sig_atomic_t* stop) {
  const bool progress = ::isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  bool stopped = false;
  for (;;) {
    // (Each worker sends its runs in order and stops at its first failure,
    // so the runs before a failed one all come.)
    const bool failedAfterPrefix = !failed.empty() && results.Next() >= failed.begin()->first;
    if (((stop && *stop) || failedAfterPrefix || writeFailed) && !stopped) {
      stopped = true;
      for (const Worker& w : running) ::kill(w.pid, SIGTERM);
    }
    std::vector<pollfd> polls;
    std::vector<Worker*> which;
    for (Worker& w : running)
      if (w.fd.Valid()) {
        polls.push_back({w.fd.Get(), POLLIN, 0});
        which.push_back(&w);
      }
    if (polls.empty()) break;
    if (::poll(polls.data(), polls.size(), 200) < 0 && errno != EINTR) break;
    for (std::size_t p = 0; p < polls.size(); ++p) {
      if (!(polls[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = *which[p];
      char buf[1 << 16];
      const ssize_t n = ReadSome(w.fd.Get(), buf, sizeof buf);
      if (n > 0) {
        w.pending.append(buf, static_cast<std::size_t>(n));
        if (!writeFailed && !TakeMessages(w.pending, results, failed, why)) writeFailed = true;
      } else {
        w.fd.Reset();
      }
    }
    if (progress) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ShowProgress(results.Written(), total, seconds);
    }
  }
  if (progress) std::fputs("\n", stderr);
}

// Waits for every worker; whether each exited with status 0.
bool AllExitedWell(const std::vector<Worker>& running) {
  bool well = true;
  for (const Worker& w : running) {
    int status = 0;
    ::waitpid(w.pid, &status, 0);
    well = well && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return well;
}

}  // namespace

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

  // The CSV grows as the runs come in; a partial file left by a stopped or
  // killed sweep is taken up, its whole runs not run again.
  SweepResults results;
  if (!results.Open(options.csv, plan, scenario, why)) {
    if (why.code == ReasonCode::PartialNotThisSweep) {
      say(why.English());
      return 2;
    }
    say("cannot write '" + options.csv + "': " + why.English());
    return 1;
  }
  const std::int64_t first = results.Resumed();
  if (first > plan.firstRun)
    say("taking up " + std::to_string(first - plan.firstRun) + " whole runs from the partial file: running the " +
        std::to_string(plan.endRun - first) + " left");
  workers = std::max<std::int64_t>(1, std::min(workers, plan.endRun - first));

  std::vector<Worker> running = StartWorkers(plan, first, scenario, static_cast<int>(workers), say);
  std::map<std::int64_t, std::string> failed;
  bool writeFailed = false;
  Collect(running, results, failed, writeFailed, why, total, stop);
  const bool workersFailed = !AllExitedWell(running);

  // Whole runs only, in run order, up to the first that is missing: a
  // prefix of the sweep, whatever stopped it.
  const std::int64_t written = results.Written();
  if (writeFailed || !results.Finish(why)) {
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
