#!/usr/bin/env bash
# Starts a private single-node Slurm (munged, slurmctld, slurmd) in a
# temporary folder, runs a sweep through scripts/slurm_sweep.sh as a job
# array, and compares the merged CSV with the same sweep on this machine.
# Everything it started is cancelled and stopped by process id, also when it
# fails. Usage: slurm_sweep_test.sh MOVEPLATE_SCRIPT SCENARIO
set -euo pipefail
runner=$(realpath "$1")
scenario=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
for tool in munged slurmctld slurmd sbatch scontrol; do
  command -v "$tool" > /dev/null || PATH=$PATH:/usr/sbin
  if ! command -v "$tool" > /dev/null; then
    echo "slurm_sweep_test: $tool is missing (Debian's slurm-wlm and munge; scripts/setup.sh installs them)"
    exit 1
  fi
done

# munge's and Slurm's sockets live in it, and a socket's path holds 108 bytes.
base=${TMPDIR:-/tmp}
[ ${#base} -le 60 ] || base=/tmp
dir=$(mktemp -d "$base/moveplate-slurm-XXXXXX")
chmod o+x "$dir"  # munge's socket folder must be reachable
pids=()
cleanup() {
  if [ -n "${SLURM_CONF:-}" ] && [ -f "$dir/slurmctld.pid" ]; then
    scancel --quiet --user="$(id -un)" 2> /dev/null || true
  fi
  for pidfile in "$dir/slurmd.pid" "$dir/slurmctld.pid" "$dir/munged.pid"; do
    [ -f "$pidfile" ] && pids+=("$(cat "$pidfile")")
  done
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2> /dev/null || true
  done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "slurm_sweep_test: $*"
  for log in "$dir"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }; done
  exit 1
}

# Two free ports for the daemons.
read -r ctld_port slurmd_port < <(/usr/bin/python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

mkdir -p "$dir/munge" "$dir/state" "$dir/spool"
chmod 0700 "$dir/munge" "$dir/state" "$dir/spool"
chmod 0755 "$dir/munge"
dd if=/dev/urandom of="$dir/munge.key" bs=1024 count=1 status=none
chmod 0400 "$dir/munge.key"
socket="$dir/munge/munge.socket.2"
munged --force --key-file="$dir/munge.key" --socket="$socket" --pid-file="$dir/munged.pid" \
  --log-file="$dir/munged.log" --seed-file="$dir/munge.seed" || fail "munged did not start"

node=$(hostname -s)
export SLURM_CONF="$dir/slurm.conf"
cat > "$SLURM_CONF" <<EOF
ClusterName=moveplate
SlurmctldHost=$node(127.0.0.1)
SlurmUser=$(id -un)
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) RealMemory=1000 State=UNKNOWN
PartitionName=main Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -c -f "$SLURM_CONF" || fail "slurmctld did not start"
slurmd -f "$SLURM_CONF" || fail "slurmd did not start"
for _ in $(seq 100); do
  state=$(sinfo -h -o %T 2> /dev/null || true)
  [[ "$state" == idle* ]] && break
  sleep 0.2
done
[[ "${state:-}" == idle* ]] || fail "the node did not come up (state '${state:-none}')"

sweep=(--vary radius=0,60 --vary cells=on,off --seeds 1..3 --steps 8 --every 4 --jobs 1)
"$runner" sweep "${sweep[@]}" --csv "$dir/local.csv" "$scenario" || fail "the local sweep failed"
MOVEPLATE_SCRIPT=$runner timeout 120 "$here/../../scripts/slurm_sweep.sh" --wait 3 "$dir/cluster.csv" -- \
  "${sweep[@]}" "$scenario" > /dev/null || fail "the Slurm sweep failed"
cmp "$dir/local.csv" "$dir/cluster.csv" || fail "the merged shards differ from the one-machine sweep"
echo "slurm_sweep_test: 3 shards on Slurm give the one-machine sweep ($(($(wc -l < "$dir/local.csv") - 1)) rows)"
