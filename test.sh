#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test:
#  1. the release build: core tests, window tests, the Xvfb smoke test, the bounded soak;
#  2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, with
#     extended precision in software (every pinned trace, picture and state holds);
#  3. the bounded libFuzzer runs (clang, sanitizers on);
#  4. the WebAssembly build (emscripten) against the native runner, under Node.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup.sh build
ctest --test-dir build --output-on-failure -j2

scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOVEPLATE_SANITIZE=ON -DMOVEPLATE_BENCH=OFF \
  -DMOVEPLATE_SOFT_EXTENDED=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir build-asan --output-on-failure -j2

CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOVEPLATE_FUZZ=ON \
  -DMOVEPLATE_SANITIZE=ON -DMOVEPLATE_UI=OFF -DMOVEPLATE_BENCH=OFF
ctest --test-dir build-fuzz --output-on-failure -j2

scripts/build_web.sh
ctest --test-dir build-web --output-on-failure
