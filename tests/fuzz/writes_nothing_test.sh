#!/usr/bin/env bash
# The scenario fuzz target writes no file, whatever its input names: each
# input that names a file is run in a folder of its own, which must stay
# empty but for the input. Usage: writes_nothing_test.sh SCENARIO_FUZZ
set -euo pipefail
fuzz=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
k=0
for input in 'clusters written.csv\ncreate-pts\nstep 2\n' 'png p.png\nsave s.mpstate\nrecord r.csv 1\nstep 2\n' \
             'create-pts\nclusters c.csv\nvideo v.mp4\nstep 1\nclusters\n'; do
  k=$((k + 1))
  mkdir "$tmp/$k"
  printf "$input" > "$tmp/$k/input"
  (cd "$tmp/$k" && "$fuzz" input > log 2>&1) || { cat "$tmp/$k/log"; echo "FAIL: input $k"; exit 1; }
  left=$(cd "$tmp/$k" && ls -A | grep -v -x -e input -e log || true)
  [ -z "$left" ] || { echo "FAIL: input $k wrote: $left"; exit 1; }
done
echo "1 passed, 0 failed"
