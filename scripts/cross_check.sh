#!/usr/bin/env bash
# Cross-builds the runner for TARGET (aarch64, i686 or s390x, big-endian) and
# holds it, run under qemu-user, against the native runner (build/, or
# MOVEPLATE_NATIVE_RUNNER): every example's pinned trace, a table of generated
# scenarios with their traces and written files byte for byte, and states
# saved on one side loaded on the other (tests/cross/cross_test.py).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/cross_check.sh aarch64|i686|s390x}
scripts/cross_build.sh "$target"
case $target in
  i686) qemu=qemu-i386 ;;
  *) qemu=qemu-$target ;;
esac
native=${MOVEPLATE_NATIVE_RUNNER:-$PWD/build/moveplate-script}
[ -x "$native" ] || { echo "cross_check: no native runner at $native (scripts/setup.sh build makes it)" >&2; exit 1; }
/usr/bin/python3 tests/cross/cross_test.py "$native" "build-cross/$target/moveplate-script" "$qemu" examples
