#!/usr/bin/env bash
# Makes docs/clusters/largest_by_attach_distance.png: the sweep of the yellow
# attach distance against the largest cluster after 2,000 steps, 10 seeds
# each, run by the program itself and drawn with Debian's matplotlib
# (python3-matplotlib, through /usr/bin/python3).
set -euo pipefail
cd "$(dirname "$0")/../.."
csv=$(mktemp --suffix=.csv)
trap 'rm -f "$csv"' EXIT
build/moveplate-script sweep --vary dist-gelb=10:100:10 --seeds 1..10 --steps 2000 --every 2000 \
  --csv "$csv" docs/clusters/attach_sweep.mps
/usr/bin/python3 docs/clusters/plot.py "$csv" docs/clusters/largest_by_attach_distance.png
