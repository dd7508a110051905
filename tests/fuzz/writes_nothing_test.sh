#!/usr/bin/env bash
# The fuzz targets write no file, whatever their inputs name: each input is
# run in a folder of its own, which must stay empty but for the input.
# Usage: writes_nothing_test.sh SCENARIO_FUZZ PLAN_FUZZ PAGE_FUZZ
set -euo pipefail
scenario=$(realpath "$1") plan=$(realpath "$2") page=$(realpath "$3")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
k=0
files='png p.png\nsave s.mpstate\nrecord r.csv 1\nclusters c.csv\nvideo v.mp4\nstep 2\n'
# target and input; the page's first byte: 'a' a session, 'b' a link
for case in "$scenario|clusters written.csv\ncreate-pts\nstep 2\n" "$scenario|$files" \
            "$scenario|create-pts\nclusters c.csv\nvideo v.mp4\nstep 1\nclusters\n" \
            "$plan|moveplate-plan 1\nstart s.mpstate\nsteps 2\nscenario:\n$files" \
            "$page|acreate-pts\n$files" "$page|acreate-pts\nclusters\nstep 3\n"; do
  k=$((k + 1))
  mkdir "$tmp/$k"
  printf "${case#*|}" > "$tmp/$k/input"
  (cd "$tmp/$k" && "${case%%|*}" input > log 2>&1) || { cat "$tmp/$k/log"; echo "FAIL: input $k"; exit 1; }
  left=$(cd "$tmp/$k" && ls -A | grep -v -x -e input -e log || true)
  [ -z "$left" ] || { echo "FAIL: input $k wrote: $left"; exit 1; }
done
echo "1 passed, 0 failed"
