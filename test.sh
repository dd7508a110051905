#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test:
#  1. the release build: core tests, window tests, the Xvfb smoke test, the bounded soak;
#  2. the runner cross-built for aarch64, i686 and s390x, run under qemu-user
#     against the native runner;
#  3. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, with
#     extended precision in software (every pinned trace, picture and state holds);
#  4. the bounded libFuzzer runs (clang, sanitizers on);
#  5. the WebAssembly build (emscripten) against the native runner, under Node
#     and in Chromium;
#  6. the documentation site, built with warnings as errors, its links, references
#     and search checked;
#  7. the Debian packages, the page's too, installed with apt in a clean Debian 12.
# Everything the tests write to the temporary folder goes into one folder of
# the suite's own; it must be empty at the end, and is removed.
set -euo pipefail
cd "$(dirname "$0")"

suite_tmp=$(mktemp -d "${TMPDIR:-/tmp}/moveplate-suite-XXXXXX")
trap 'rm -rf "$suite_tmp"' EXIT
export TMPDIR=$suite_tmp
# Qt makes a runtime folder in TMPDIR when the session names none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$suite_tmp/runtime
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
fi
stage() { echo "== $1 ($(date +%T))"; }

stage "release build and tests"
scripts/setup.sh build
ctest --test-dir build --output-on-failure -j2

stage "cross builds under qemu-user"
for target in aarch64 i686 s390x; do
  scripts/cross_check.sh "$target"
done

stage "sanitizers"
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOVEPLATE_SANITIZE=ON -DMOVEPLATE_BENCH=OFF \
  -DMOVEPLATE_SOFT_EXTENDED=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir build-asan --output-on-failure -j2

stage "fuzzing"
CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOVEPLATE_FUZZ=ON \
  -DMOVEPLATE_SANITIZE=ON -DMOVEPLATE_UI=OFF -DMOVEPLATE_BENCH=OFF
ctest --test-dir build-fuzz --output-on-failure -j2

stage "WebAssembly"
scripts/build_web.sh
ctest --test-dir build-web --output-on-failure

stage "the documentation site"
scripts/build_site.sh build
PYTHONPATH=$PWD/build/python /usr/bin/python3 tests/docs/site_test.py build-site build/moveplate-script

stage "the Debian packages in a clean Debian 12"
cmake build -DMOVEPLATE_WEB_PAGE="$PWD/build-web/page" > /dev/null
tests/package/clean_room_test.sh build

stage "what the tests left in the temporary folder"
[ "${XDG_RUNTIME_DIR:-}" = "$suite_tmp/runtime" ] && rm -rf "$XDG_RUNTIME_DIR"
left=$(ls -A "$suite_tmp")
if [ -n "$left" ]; then
  echo "FAIL: the tests left these in the temporary folder:"
  echo "$left"
  exit 1
fi
echo "nothing"
