#!/usr/bin/env bash
# How the step scales with threads: for 1,000, 20,000 and 100,000 agents,
# painted every step and not, the step's time on 1, 2, 4, ... threads up to
# this process's cores (and the cores themselves), by phase, one run each
# from step_bench. Quote it with the machine it ran on (the first line).
#   bench/scaling.sh [BUILD]   (default build/)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build}/bench/step_bench
[ -x "$bench" ] || { echo "scaling.sh: no $bench (scripts/setup.sh builds it)" >&2; exit 1; }
cores=$(nproc)
counts=()
for ((t = 1; t < cores; t *= 2)); do counts+=("$t"); done
counts+=("$cores")
echo "$cores cores ($(uname -m)), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for t in "${counts[@]}"; do
  OMP_NUM_THREADS=$t "$bench" --benchmark_filter='BM_Step(Indexed|Unpainted)/(1000|20000|100000)/' \
    --benchmark_min_time=0.5s --benchmark_format=json 2> /dev/null | /usr/bin/python3 -c '
import json, sys
phases = ["interact", "move", "field", "publish", "cells", "lines", "discs", "present"]
for b in json.load(sys.stdin)["benchmarks"]:
    kind, agents = b["name"].split("/")[:2]
    print("%3s threads  %6s %-9s %9.3f ms  %s" % (sys.argv[1], agents, "painted" if kind == "BM_StepIndexed" else "unpainted",
          b["real_time"], " ".join("%s %.3f" % (p, b.get(p + "_ms", 0.0)) for p in phases)))' "$t"
done | sort -k3,3n -k4,4 -k1,1n
