#!/usr/bin/env bash
# Runs the Slurm recipe for real: starts a one-node Slurm cluster on this machine, submits a
# 4-shard sweep of SOURCE with scripts/shards-slurm.sh (a job array and a dependent merge),
# waits, and compares the merged files byte for byte with one process's sweep. Needs root and
# Debian's slurmctld, slurmd, slurm-client and munge.
#
#   scripts/slurm-check.sh [BUILD_DIR] [SOURCE]     (defaults: build, examples/fir.c)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
source=$(realpath "${2:-examples/fir.c}")
corvida=$build/bin/corvida
[[ -x $corvida ]] || { echo "$0: $corvida is not built" >&2; exit 1; }
sweep=(--set ICacheSize=1K,2K,4K,8K --set DCacheSize=1K,2K --set CpuIBusCode=all
       --set SupplyVoltage=1.5,2.5,3.3)

work=$(mktemp -d /tmp/corvida-slurm.XXXXXX)
cleanup() {
    scripts/slurm-local.sh stop "$work/cluster" || true
    rm -rf "$work"
}
trap cleanup EXIT
elapsed() { echo "$(($(date +%s%N) / 1000000 - $1))"; }
now() { echo "$(($(date +%s%N) / 1000000))"; }

t0=$(now)
# A cluster that did not come up ends the check here, with the reason slurm-local.sh gave.
exports=$(scripts/slurm-local.sh start "$work/cluster") || {
    echo "slurm check: FAIL (the local cluster did not start); the daemons' last words:" >&2
    tail -n 5 "$work"/cluster/*.log "$work"/cluster/*.stdout >&2 || true
    exit 1
}
eval "$exports"
echo "cluster up in $(elapsed "$t0") ms: $(sinfo -h -o '%P %D node(s) %c cpus %T')"

mkdir "$work/one" "$work/shards"
t1=$(now)
(cd "$work/one" && "$corvida" simulate "$source" "${sweep[@]}" >/dev/null 2>"$work/one.log")
echo "one process: $(elapsed "$t1") ms"

t2=$(now)
(cd "$work/shards" && CORVIDA=$corvida "$OLDPWD/scripts/shards-slurm.sh" -W 4 "$source" "${sweep[@]}")
echo "4-shard job array and merge: $(elapsed "$t2") ms"
sacct_line=$(squeue -h 2>/dev/null | wc -l)
echo "jobs left in the queue: $sacct_line"

name=$(basename "$source")
status=0
for kind in out rep par; do
    if cmp -s "$work/one/$name.$kind.txt" "$work/shards/$name.$kind.txt"; then
        echo "$name.$kind.txt: identical ($(wc -c <"$work/one/$name.$kind.txt") bytes)"
    else
        echo "$name.$kind.txt: DIFFERS"
        status=1
    fi
done
echo "rows: $(($(wc -l <"$work/shards/$name.rep.txt") - 1)); shard logs:"
cat "$work"/shards/slurm-shard-*.log | grep -E 'this shard|Done!' | sed 's/^/  /'
t3=$(now)
scripts/slurm-local.sh stop "$work/cluster"
echo "cluster stopped in $(elapsed "$t3") ms; whole check $(elapsed "$t0") ms"
((status == 0)) && echo "slurm check: PASS" || echo "slurm check: FAIL"
exit $status
