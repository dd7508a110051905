#!/usr/bin/env bash
# The WebAssembly runner under Node against the native one: every example's
# pinned trace, pictures and saved states byte for byte (pictures with the
# cells, bond lines, discs and the mouse's circle; a state of a plate that
# ran, and a native state loaded and run on), standard input, and errors.
set -euo pipefail
wasm=$1 native=$2 examples=$3
command -v node > /dev/null || { echo "FAIL: node is not installed (scripts/build_web.sh installs it)"; exit 1; }
[[ -x $native ]] || { echo "FAIL: no native runner at '$native' to compare with"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { node "$wasm" "$@"; }

for scenario in "$examples"/*.mps; do
  run "$scenario" | cmp -s - "${scenario%.mps}.expected" || fail "$(basename "$scenario"): the trace differs"
done

cd "$tmp"
mkdir wasm native
scenario='seed 7
create-pts
create-blues
create-yellows
cells on
radius 120
mouse 300 200
step 40
png p1.png
attract-repel
click
mouse 700 400
step 30
png p2.png
save s.mpstate
stats
clusters c.csv
'
for side in wasm native; do
  program=$native
  [[ $side == wasm ]] && program="node $wasm"
  (cd $side && printf '%s' "$scenario" | $program - > trace.txt) || fail "$side: the scenario failed"
  (cd $side && printf 'load s.mpstate\nstep 25\npng p3.png\nstats\n' | $program - > trace2.txt) ||
    fail "$side: loading the state failed"
done
for f in trace.txt trace2.txt p1.png p2.png p3.png s.mpstate c.csv; do
  cmp -s wasm/$f native/$f || fail "$f differs between WebAssembly and native"
done
# The native runner's state, loaded by the WebAssembly one, goes on the same.
printf 'load ../native/s.mpstate\nstep 25\nstats\n' | (cd wasm && run -) > cross.txt
tail -1 native/trace2.txt | cmp -s - cross.txt || fail "a native state goes on differently in WebAssembly"
# Errors: a file that is no state, a malformed scenario.
printf 'not a state' > junk
out=$(printf 'load junk\n' | run - 2>&1) && fail "a bad state was loaded"
[[ $out == *"cannot load 'junk': not a MovePlate state file"* ]] || fail "unexpected: $out"
status=0
printf 'stepp\n' | run - > /dev/null 2>&1 || status=$?
[[ $status == 2 ]] || fail "a malformed scenario gave status $status"
# One thread is all this build has: more are refused with that reason, one runs.
status=0
out=$(printf 'stats\n' | run --threads 2 - 2>&1) || status=$?
[[ $status == 1 && $out == *"this build steps on one thread only: it cannot start 2"* ]] ||
  fail "--threads 2 gave status $status: $out"
printf 'stats\n' | run --threads 1 - > /dev/null || fail "--threads 1 was refused"
echo "1 passed, 0 failed"
