/*
 * Turns sweep options into a numbered list of runs, spreads them over forked workers and joins
 * their rows into one CSV. PlanSweep fixes the numbering, and a run's seed and values are then
 * worked out from its number alone, so workers need nothing but the plan and the parsed scenario.
 * Each worker sends its runs through a pipe of its own as messages that state their length.
 * RunSweep gathers them by run number and writes the file once, after the workers have ended.
 */
#include "sweep.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "plate/plate.h"
#include "plate/series.h"
#include "raster/output_file.h"
#include "scenario.h"
#include "script_input.h"

namespace mp {

namespace {

// The runner's word for each setting a sweep may vary.
const char* const kVariable[] = {"radius", "min-dist", "dist-gelb", "dist-blau", "cells"};

// stoll stops at the first character it cannot use, so the word must be used up: "12" passes,
// "12x" stops after 2 of 3 characters and fails. Numbers beyond 64 bits throw and also give false.
bool ParseWhole(const std::string& word, std::int64_t& value) {
  if (word.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stoll(word, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == word.size();
}

// getline gives no part after a final separator, so one is added back: "1,2," becomes "1", "2" and
// "", and ParseVary can refuse the empty value.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  if (!text.empty() && text.back() == by) parts.emplace_back();
  return parts;
}

SettingId SettingOf(const std::string& name) {
  for (const SettingId id : kSettings)
    if (name == SettingWord(id)) return id;
  return SettingId::BlueAttachDistance;  // the names were checked before
}

// NAME=V1,V2,... or NAME=FROM:TO:STEP (whole numbers, TO included).
bool ParseVary(const std::string& text, Varied& varied, std::string& why) {
  const std::size_t eq = text.find('=');
  varied.name = text.substr(0, eq);
  if (eq == std::string::npos || std::find(std::begin(kVariable), std::end(kVariable), varied.name) == std::end(kVariable)) {
    why = "--vary takes NAME=VALUES with NAME one of radius, min-dist, dist-gelb, dist-blau, cells: '" + text + "'";
    return false;
  }
  const std::string values = text.substr(eq + 1);
  const std::vector<std::string> range = Split(values, ':');
  if (range.size() == 3) {
    std::int64_t from = 0, to = 0, step = 0;
    // The quotient is one less than the number of values, which caps a range at 100000 of them.
    // step is tested before it divides.
    if (!ParseWhole(range[0], from) || !ParseWhole(range[1], to) || !ParseWhole(range[2], step) || step <= 0 ||
        to < from || (to - from) / step >= 100000) {
      why = "--vary " + varied.name + "=FROM:TO:STEP takes whole numbers with FROM <= TO and STEP > 0: '" + text + "'";
      return false;
    }
    // TO is reached only when the steps land on it: 0:10:5 gives 0, 5, 10, but 0:10:4 gives 0, 4,
    // 8.
    for (std::int64_t v = from; v <= to; v += step) varied.values.push_back(std::to_string(v));
  } else {
    varied.values = Split(values, ',');
  }
  if (varied.values.empty()) {
    why = "--vary " + varied.name + " has no values: '" + text + "'";
    return false;
  }
  Setting limits{0, 1, 0, 1};
  if (varied.name != "cells") limits = Plate().Get(SettingOf(varied.name));
  for (const std::string& v : varied.values) {
    // Each value must make a line the runner takes, and be what the run
    // uses: a scroll bar would clamp a value outside its limits.
    if (v.empty() || !ParseScenario(varied.name + " " + v).ok()) {
      why = "--vary " + varied.name + " has a value the runner does not take: '" + v + "'";
      return false;
    }
    if (varied.name == "cells") continue;
    std::int64_t value = 0;
    if (!ParseWhole(v, value) || value < limits.Min || value > limits.Max) {
      why = "--vary " + varied.name + " takes values from " + std::to_string(limits.Min) + " to " +
            std::to_string(limits.Max) + ", not '" + v + "'";
      return false;
    }
  }
  return true;
}

// "3..7" gives 3 and 7, both included. The numbers are read as 64-bit, so one that is negative or
// too large for a seed is refused before the casts could wrap it.
bool ParseSeeds(const std::string& text, std::uint32_t& first, std::uint32_t& last) {
  const std::size_t dots = text.find("..");
  std::int64_t a = 0, b = 0;
  if (dots == std::string::npos || !ParseWhole(text.substr(0, dots), a) || !ParseWhole(text.substr(dots + 2), b))
    return false;
  if (a < 0 || b < a || b > UINT32_MAX) return false;
  first = static_cast<std::uint32_t>(a);
  last = static_cast<std::uint32_t>(b);
  return true;
}

// The scenario commands of a run: its seed and varied settings first.
std::vector<Command> CommandsOf(const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario) {
  std::vector<Command> commands;
  Command seed;
  seed.op = Op::Seed;
  seed.seed = plan.SeedOf(run);
  commands.push_back(seed);
  const std::vector<std::size_t> values = plan.ValuesOf(run);
  for (std::size_t k = 0; k < plan.varied.size(); ++k) {
    const ParseResult line = ParseScenario(plan.varied[k].name + " " + plan.varied[k].values[values[k]]);
    commands.insert(commands.end(), line.commands.begin(), line.commands.end());
  }
  // The scenario comes last, so a command in it that sets the seed or a varied setting takes
  // effect after the sweep's own.
  commands.insert(commands.end(), scenario.begin(), scenario.end());
  return commands;
}

// One write may take only part of the text, so the loop goes on from where it stopped. On false,
// some bytes may already have gone out.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// A worker: its share of the runs, each sent whole as "RUN LENGTH\n" + rows,
// or a failed one as "RUN -LENGTH\n" + why, after which the worker stops.
[[noreturn]] void Work(const SweepPlan& plan, const std::vector<Command>& scenario, const SweepOptions& options,
                       int worker, int workers, int fd) {
#ifdef _OPENMP
  omp_set_num_threads(1);
#endif
  std::signal(SIGINT, SIG_IGN);  // the parent decides when to stop
  // The default action lets the parent's SIGTERM end a worker in the middle of a run, whatever
  // handler came along with the fork.
  std::signal(SIGTERM, SIG_DFL);
  try {
    // Runs are dealt in turn: from run 0 with 3 workers, worker 1 takes 1, 4, 7 and so on. The
    // parent relies on each worker's run numbers rising.
    for (std::int64_t run = plan.firstRun + worker; run < plan.endRun; run += workers) {
      std::string rows, why;
      if (!SweepRunRows(plan, run, scenario, options.steps, options.every, rows, why)) {
        WriteAll(fd, std::to_string(run) + " -" + std::to_string(why.size()) + "\n" + why);
        // The message has already told the parent of the failure, so the status is 0. _exit leaves
        // alone the stdio buffers and exit handlers inherited from the parent.
        _exit(0);
      }
      if (!WriteAll(fd, std::to_string(run) + " " + std::to_string(rows.size()) + "\n" + rows)) _exit(1);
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
    // A read may end anywhere, even inside a header, so an unfinished message stays in bytes for
    // the next call. After "7 5\n" nothing is taken until 5 more bytes are there; then header and
    // rows go together.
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


// With 20 of 100 runs done in 10 s the rate is 2 runs/s and 40 s are left. The tests against 0
// avoid dividing by zero before the first run is in.
void ShowProgress(std::int64_t done, std::int64_t total, double seconds) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0.0;
  std::fprintf(stderr, "\rmoveplate-script: %lld of %lld runs, %.1f runs/s, %.0f s left   ",
               static_cast<long long>(done), static_cast<long long>(total), rate, left);
}

}  // namespace

// Seeds times the number of values of each varied setting: seeds 0..9 with settings of 3 and 2
// values make 60 runs. With nothing varied, the seeds alone count.
std::int64_t SweepPlan::Runs() const {
  std::int64_t runs = static_cast<std::int64_t>(lastSeed) - firstSeed + 1;
  for (const Varied& v : varied) runs *= static_cast<std::int64_t>(v.values.size());
  return runs;
}

std::uint32_t SweepPlan::SeedOf(std::int64_t run) const {
  const std::int64_t seeds = static_cast<std::int64_t>(lastSeed) - firstSeed + 1;
  return static_cast<std::uint32_t>(firstSeed + run % seeds);
}

// Dividing by the number of seeds gives the combination's number, whose digits are then taken from
// the last setting to the first. With 3 seeds and settings of 2 and 3 values, run 13 is
// combination 4: index 4 % 3 = 1 for the last, then 4 / 3 = 1 for the first.
std::vector<std::size_t> SweepPlan::ValuesOf(std::int64_t run) const {
  std::int64_t rest = run / (static_cast<std::int64_t>(lastSeed) - firstSeed + 1);
  std::vector<std::size_t> index(varied.size());
  for (std::size_t k = varied.size(); k-- > 0;) {
    const auto n = static_cast<std::int64_t>(varied[k].values.size());
    index[k] = static_cast<std::size_t>(rest % n);
    rest /= n;
  }
  return index;
}

bool PlanSweep(const SweepOptions& options, SweepPlan& plan, std::string& why) {
  plan = {};
  for (const std::string& v : options.vary) {
    Varied varied;
    if (!ParseVary(v, varied, why)) return false;
    for (const Varied& earlier : plan.varied)
      if (earlier.name == varied.name) {
        why = "--vary " + varied.name + " is given twice";
        return false;
      }
    plan.varied.push_back(varied);
  }
  if (!ParseSeeds(options.seeds, plan.firstSeed, plan.lastSeed)) {
    why = "--seeds takes A..B with 0 <= A <= B <= 4294967295: '" + options.seeds + "'";
    return false;
  }
  if (options.steps < 0) {
    why = "--steps takes a count of 0 or more";
    return false;
  }
  // SweepRunRows takes a remainder by this count, so 0 must not get through.
  if (options.every < 1) {
    why = "--every takes a count of 1 or more";
    return false;
  }
  const std::int64_t runs = plan.Runs();
  std::int64_t shard = 1, shards = 1;
  if (!options.shard.empty()) {
    const std::vector<std::string> parts = Split(options.shard, '/');
    if (parts.size() != 2 || !ParseWhole(parts[0], shard) || !ParseWhole(parts[1], shards) || shards < 1 ||
        shard < 1 || shard > shards) {
      why = "--shard takes K/M with 1 <= K <= M: '" + options.shard + "'";
      return false;
    }
  }
  // Shard K of M: the K-th of M nearly equal blocks of runs, so the shards
  // put together in order are the whole sweep in run order.
  plan.firstRun = runs * (shard - 1) / shards;
  // One shard's end is the next one's start, so no run is left out or done twice: 10 runs in 3
  // shards split at 0, 3, 6 and 10. With more shards than runs, some are empty.
  plan.endRun = runs * shard / shards;
  return true;
}

std::string SweepRunName(const SweepPlan& plan, std::int64_t run) {
  std::string name = "sweep run " + std::to_string(run) + " (";
  const std::vector<std::size_t> values = plan.ValuesOf(run);
  for (std::size_t k = 0; k < plan.varied.size(); ++k)
    name += plan.varied[k].name + "=" + plan.varied[k].values[values[k]] + ", ";
  return name + "seed " + std::to_string(plan.SeedOf(run)) + ")";
}

std::string SweepHeader(const SweepPlan& plan) {
  std::string header = "run";
  for (const Varied& v : plan.varied) header += ",set_" + v.name;
  return header + "," + SeriesHeader();
}

bool SweepRunRows(const SweepPlan& plan, std::int64_t run, const std::vector<Command>& scenario, std::int64_t steps,
                  std::int64_t every, std::string& rows, std::string& why) {
  Plate plate;
  plate.PaintEveryStep = false;  // a sweep looks at no picture unless its scenario does
  plate.Start();
  std::ostringstream trace;  // a sweep keeps the series only
  // A run that fails alone fails in the sweep: its rows would start from
  // the wrong state.
  if (RunScenario(CommandsOf(plan, run, scenario), plate, trace, why) != RunEnd::Finished) return false;
  std::string prefix = std::to_string(run);
  const std::vector<std::size_t> values = plan.ValuesOf(run);
  for (std::size_t k = 0; k < plan.varied.size(); ++k) prefix += "," + plan.varied[k].values[values[k]];
  prefix += ",";
  rows.clear();
  std::int64_t recorded = 0;
  for (std::int64_t k = 0; k < steps; ++k) {
    // A pass may leave the plate's count as it was, as when the plate is paused. Such a pass uses
    // up one of steps but gives no row and does not move recorded on.
    const std::int64_t before = plate.Stats().Steps;
    bool done = true;
    try {
      plate.IdleStep(done);
    } catch (const PlateError&) {
      // part of the run, as in its trace
    } catch (const std::bad_alloc&) {
      why = "memory ran out in step " + std::to_string(k + 1) + " of " + std::to_string(steps) + " with " +
            std::to_string(plate.Agents.Count()) + " agents on the plate";
      return false;
    }
    // With every at 3 and 10 counted steps, rows follow the 3rd, 6th and 9th. A step that raised
    // PlateError still counts if Steps changed.
    if (plate.Stats().Steps != before && ++recorded % every == 0) rows += prefix + SeriesRow(plate);
  }
  return true;
}

CLI::App* AddSweepCommand(CLI::App& app, SweepOptions& o) {
  CLI::App* sweep = app.add_subcommand("sweep", "Runs SCENARIO for every combination of varied settings and seeds "
                                                "and records every run into one CSV.");
  sweep->add_option("--vary", o.vary, "NAME=V1,V2,... or NAME=FROM:TO:STEP; NAME: radius, min-dist, dist-gelb, "
                                      "dist-blau, cells")->take_all();
  sweep->add_option("--seeds", o.seeds, "the seeds A..B of every combination (default 0..0)");
  sweep->add_option("--steps", o.steps, "steps recorded in each run, after the scenario")->required();
  sweep->add_option("--every", o.every, "a row after every K-th of them (default 1)");
  sweep->add_option("--csv", o.csv, "the CSV to write")->required();
  sweep->add_option("--jobs", o.jobs, "worker processes, one thread each (default: one per core)")
      ->check(CLI::PositiveNumber);
  sweep->add_option("--shard", o.shard, "run only the K-th of M parts of the sweep (K/M)");
  sweep->add_option("SCENARIO", o.scenario, "scenario file, or - for standard input")->required();
  return sweep;
}

// Returns 0 when the shard's runs are all written, 1 when a run, a worker or the output failed, 2
// when options or scenario cannot be used, and 128 plus the value of stop after a signal. An empty
// shard writes the header and returns 0.
int RunSweep(const SweepOptions& options, const char* /*program*/, const volatile std::sig_atomic_t* stop) {
  const auto say = [](const std::string& m) { std::cerr << "moveplate-script: " << m << std::endl; };
  SweepPlan plan;
  std::string why, text;
  if (!PlanSweep(options, plan, why)) {
    say(why);
    return 2;
  }
  if (!ReadScenarioFile(options.scenario, text, why)) {
    say(options.scenario + ": " + why);
    return 2;
  }
  const ParseResult parsed = ParseScenario(text);
  if (!parsed.ok()) {
    say(parsed.error);
    return 2;
  }
  const std::int64_t total = plan.endRun - plan.firstRun;
  // One worker per core at most (more only take turns), and none idle.
  const std::int64_t cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  std::int64_t workers = options.jobs > 0 ? options.jobs : cores;
  const std::int64_t most = std::max<std::int64_t>(1, std::min(total, cores));
  if (workers > most) {
    if (options.jobs > 0)
      say("--jobs " + std::to_string(options.jobs) + " lowered to " + std::to_string(most) + " (" +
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
    // Each side closes the pipe end it does not use. The parent must give up the write end, or
    // read would never report the end of this worker's messages, and it does so before the next
    // fork can copy it.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipeFds[0]);
      for (const int fd : fds) ::close(fd);
      Work(plan, parsed.commands, options, w, static_cast<int>(workers), pipeFds[1]);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
      ::close(pipeFds[0]);
      say(std::string("cannot start a worker: ") + std::strerror(errno));
      // The workers already started carry on with their shares. The share of the one not started
      // stays missing, so the CSV ends before its first run.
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
    // The map is sorted, so begin() is the lowest failed run. From run 0, a failure in run 5 stops
    // the workers only once runs 0 to 4 are all in done.
    if (!failed.empty()) {
      failedAfterPrefix = true;
      for (std::int64_t run = plan.firstRun; run < failed.begin()->first && failedAfterPrefix; ++run)
        failedAfterPrefix = done.count(run) > 0;
    }
    if (((stop && *stop) || failedAfterPrefix) && !stopped) {
      // The signal is sent once. Reading goes on until the pipes report their end, so whole
      // messages already in them are still kept.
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
    // The limit of 200 ms brings the loop back to look at stop while no worker is sending. After
    // an interrupted poll, revents still holds the 0 set above, so nothing is read.
    if (::poll(polls.data(), polls.size(), 200) < 0 && errno != EINTR) break;
    for (std::size_t p = 0; p < polls.size(); ++p) {
      if (!(polls[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const std::size_t k = which[p];
      char buf[1 << 16];
      const ssize_t n = ::read(fds[k], buf, sizeof buf);
      if (n > 0) {
        pending[k].append(buf, static_cast<std::size_t>(n));
        TakeMessages(pending[k], done, failed);
      } else if (n == 0 || errno != EINTR) {
        // End of file or a read error retires this pipe, while an interrupted read leaves it for
        // the next pass. A half-sent message stays in pending and never becomes a run.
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
    // Workers ended by the parent's SIGTERM count as failed here too. That is why a failed run and
    // a stop are both looked at below before workersFailed: they give the real cause.
    workersFailed = workersFailed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  if (progress) std::fputs("\n", stderr);

  // Whole runs only, in run order, up to the first that is missing: a
  // prefix of the sweep, whatever stopped it.
  std::string csv = SweepHeader(plan);
  std::int64_t written = 0;
  for (std::int64_t run = plan.firstRun; run < plan.endRun; ++run) {
    const auto found = done.find(run);
    // With runs 0, 1 and 3 in done, only the rows of 0 and 1 are written.
    if (found == done.end()) break;
    csv += found->second;
    ++written;
  }
  if (!WriteOutputFile(options.csv, csv.data(), csv.size(), &why)) {
    say("cannot write '" + options.csv + "': " + why);
    return 1;
  }
  if (!failed.empty()) {
    const auto& [run, reason] = *failed.begin();
    say(SweepRunName(plan, run) + ": " + reason);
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
