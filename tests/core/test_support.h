// Small helpers shared by the core tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/agent_list.h"
#include "model/numerics.h"
#include "model/rules.h"
#include "model/thread_count.h"
#include "plate/plate.h"
#include "script/parse.h"
#include "script/scenario_run.h"
#include "script/trace_lines.h"

namespace mp::test {

// AddressSanitizer reserves more address space than any limit allows: tests
// that set one are skipped under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A file name of this process's own in the tests' folder: ctest runs the
// tests side by side.
inline std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

// This thread's count for the life of this object.
class ThreadCount {
 public:
  explicit ThreadCount(int n) {
    Reason lowered, why;
    if (!UseThreads(n, lowered, why)) ADD_FAILURE() << why.English();
  }
  ~ThreadCount() { UseDefaultThreads(); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;
};

// How the runner ended as a process, and what it printed on both streams.
struct Outcome {
  int status;  // exit status, or 128 + signal
  std::string out;
};

inline std::string Slurp(FILE* pipe) {
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  return out;
}

inline int StatusOf(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

// Runs the runner through the shell with the given arguments and standard
// input file; before may set limits, after may redirect the runner's output.
inline Outcome RunScript(const std::string& args, const std::string& inputPath, const std::string& before = "",
                         const std::string& after = "") {
  const std::string command = before + " exec " + MOVEPLATE_SCRIPT + " " + args + " < " + inputPath + " " + after;
  FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r");
  std::string out = Slurp(pipe);
  return {StatusOf(pclose(pipe)), out};
}

// The whole file, or nothing if it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A generator state from which the next RandomInt(3) draws are the given ones.
inline std::uint32_t SeedForDraws(const std::vector<int>& draws) {
  for (std::uint32_t seed = 0;; ++seed) {
    std::uint32_t generator = seed;
    bool ok = true;
    for (int d : draws) ok = ok && RandomInt(3, generator) == d;
    if (ok) return seed;
  }
}

// Number of draws between two generator states (small counts only).
inline int DrawsBetween(std::uint32_t from, std::uint32_t to) {
  for (int k = 0; k < 100000; ++k) {
    if (from == to) return k;
    from = from * 134775813u + 1u;
  }
  return -1;
}

inline Agent* AddAgent(AgentList& list, AgentKind kind, std::int32_t x, std::int32_t y,
                        std::int32_t attach = 30, double vx = 0, double vy = 0) {
  auto a = std::make_unique<Agent>();
  a->x = x;
  a->y = y;
  a->kind = kind;
  a->attachDistance = attach;
  a->vx = vx;
  a->vy = vy;
  a->radius = 3;
  Agent* raw = a.get();
  list.Add(std::move(a));
  return raw;
}

inline std::uint64_t HashOf(const Bitmap& image) {
  std::uint64_t hash = 1469598103934665603ull;
  for (int k = 0; k < image.Width() * image.Height(); ++k) hash = (hash ^ image.Bits()[k]) * 1099511628211ull;
  return hash;
}

// The trace of a scenario on a fresh plate (with its fresh generator); with
// withImage, followed by a hash of the visible image's pixels.
// denseWeb, when given, is the bond-line count from which the plate paints
// back to front, so that small scenarios reach the painter.
inline std::string TraceOf(const std::string& text, bool reference = false, bool withImage = false,
                           std::int64_t denseWeb = -1) {
  Plate plate;
  plate.UseReference(reference);
  if (denseWeb >= 0) plate.backToFrontFrom = denseWeb;
  plate.Start();
  const ParseResult r = ParseScenario(text);
  if (!r.ok()) return "parse error: " + r.error.English();
  std::ostringstream out;
  mp::Reason problem;
  if (RunScenario(r.commands, plate, out, problem) != RunEnd::Finished) out << "failed: " << problem;
  if (withImage) out << "image " << HashOf(plate.Image()) << '\n';
  return out.str();
}

// Runs scenario text on the plate as it stands: "" when it ran whole, else why not.
inline std::string RunOn(Plate& plate, const std::string& text) {
  const ParseResult r = ParseScenario(text);
  if (!r.ok()) return "parse error: " + r.error.English();
  std::ostringstream out;
  mp::Reason problem;
  return RunScenario(r.commands, plate, out, problem) == RunEnd::Finished ? "" : "failed: " + problem.English();
}

// The scenario run one command at a time, with the visible image's hash and
// every agent's colour after each: what a command draws must be what drawing
// every agent again would give, in pixels and in colours.
inline std::string TraceWithEveryImage(const std::string& text, bool reference) {
  Plate plate;
  plate.UseReference(reference);
  plate.Start();
  const ParseResult r = ParseScenario(text);
  if (!r.ok()) return "parse error: " + r.error.English();
  std::ostringstream out;
  for (const Command& c : r.commands) {
    mp::Reason problem;
    if (RunScenario({c}, plate, out, problem) != RunEnd::Finished) out << "failed: " << problem;
    std::uint64_t colours = 0;
    for (int i = 0; i < plate.Agents().Count(); ++i) colours = colours * 31 + plate.Agents().Get(i)->color;
    out << "line " << c.line << " image " << HashOf(plate.Image()) << " colours " << colours << '\n';
  }
  return out.str();
}

}  // namespace mp::test
