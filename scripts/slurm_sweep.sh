#!/usr/bin/env bash
# Runs a MovePlate sweep on a Slurm cluster as a job array of SHARDS tasks
# (`--shard K/SHARDS` each), then merges the shards' CSVs into OUT in run
# order. The sweep's options go after `--`, without --csv and --shard.
#
#   scripts/slurm_sweep.sh [--wait] [--sbatch "OPTIONS"] SHARDS OUT -- SWEEP_OPTIONS... SCENARIO
#
# --wait blocks until the merge has run. The runner is $MOVEPLATE_SCRIPT, or
# build/moveplate-script of this checkout. Prints the merge job's id.
set -euo pipefail

wait_for_merge=""
sbatch_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wait) wait_for_merge="--wait"; shift ;;
    --sbatch) read -r -a sbatch_options <<< "$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 3 ] || [ "$3" != "--" ]; then
  echo "usage: $0 [--wait] [--sbatch \"OPTIONS\"] SHARDS OUT -- SWEEP_OPTIONS... SCENARIO" >&2
  exit 2
fi
shards=$1
out=$(realpath -m "$2")
shift 3
if ! [[ "$shards" =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: SHARDS must be a whole number of 1 or more, not '$shards'" >&2
  exit 2
fi
runner=$(realpath "${MOVEPLATE_SCRIPT:-$(dirname "$0")/../build/moveplate-script}")

# The job scripts carry the arguments quoted, so no argument can become part
# of a command.
work=$(mktemp -d "${out}.slurm-XXXXXX")
quoted=$(printf ' %q' "$@")
cat > "$work/shard.sh" <<EOF
#!/usr/bin/env bash
set -eu
$(printf '%q' "$runner") sweep${quoted} --shard "\${SLURM_ARRAY_TASK_ID}/${shards}" --csv "$(printf '%q' "$work")/part-\${SLURM_ARRAY_TASK_ID}.csv"
EOF
cat > "$work/merge.sh" <<EOF
#!/usr/bin/env bash
set -eu
cd $(printf '%q' "$work")
head -n 1 part-1.csv > merged.csv
for k in \$(seq 1 ${shards}); do tail -n +2 "part-\$k.csv" >> merged.csv; done
mv merged.csv $(printf '%q' "$out")
EOF
chmod +x "$work/shard.sh" "$work/merge.sh"

array=$(sbatch --parsable "${sbatch_options[@]}" --array="1-${shards}" --output="$work/shard-%a.log" "$work/shard.sh")
array=${array%%;*}
merge=$(sbatch --parsable $wait_for_merge "${sbatch_options[@]}" --dependency="afterok:${array}" \
  --output="$work/merge.log" "$work/merge.sh")
echo "${merge%%;*}"
