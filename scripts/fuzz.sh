#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for the given seconds (default
# 600), keeping the corpora in build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOVEPLATE_FUZZ=ON \
  -DMOVEPLATE_SANITIZE=ON -DMOVEPLATE_UI=OFF -DMOVEPLATE_BENCH=OFF
build-fuzz/tests/fuzz/plate_fuzz -max_total_time="$seconds" -max_len=1024 -dict=tests/fuzz/plate.dict \
  -print_final_stats=1 build-fuzz/corpus/plate
build-fuzz/tests/fuzz/scenario_fuzz -max_total_time="$seconds" -max_len=2048 -dict=tests/fuzz/scenario.dict \
  -print_final_stats=1 build-fuzz/corpus/scenario examples
build-fuzz/tests/fuzz/state_fuzz -max_total_time="$seconds" -max_len=4096 -dict=tests/fuzz/state.dict \
  -print_final_stats=1 build-fuzz/corpus/state
build-fuzz/tests/fuzz/plan_fuzz -max_total_time="$seconds" -max_len=2048 -dict=tests/fuzz/plan.dict \
  -print_final_stats=1 build-fuzz/corpus/plan tests/fuzz/plans
build-fuzz/tests/fuzz/page_fuzz -max_total_time="$seconds" -max_len=2048 -dict=tests/fuzz/scenario.dict \
  -print_final_stats=1 build-fuzz/corpus/page examples
