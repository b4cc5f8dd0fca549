#!/usr/bin/env bash
# Submits one simulation sweep (or, with -c front, one exact front search) to Slurm as a job
# array of N shards, and the merge as a job that
# starts once every shard has succeeded (it is cancelled if one fails). Run it in the folder that
# should receive the files; the compute nodes must see that folder and SOURCE under the same
# paths, and `corvida` (or $CORVIDA) under the path it has here.
#
#   scripts/shards-slurm.sh [-c simulate|front] [-W] N SOURCE [--set NAME=VALUES]...
#
# -W waits for the merge and exits with its status. Other sbatch settings (partition, account,
# time limit) come from sbatch's own environment variables: SBATCH_PARTITION, SBATCH_ACCOUNT,
# SBATCH_TIMELIMIT, ...
set -euo pipefail

usage() {
    echo "usage: $0 [-c simulate|front] [-W] N SOURCE [--set NAME=VALUES]..." >&2
    exit 2
}

wait_for_merge=()
job=simulate
while getopts "c:W" option; do
    case $option in
    c) job=$OPTARG ;;
    W) wait_for_merge=(--wait) ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -ge 2 ]] || usage
count=$1
source=$(realpath "$2")
shift 2
[[ $count =~ ^[1-9][0-9]*$ ]] || usage
[[ $job == simulate || $job == front ]] || usage
corvida=$(command -v "${CORVIDA:-corvida}") || { echo "$0: corvida not found" >&2; exit 1; }
corvida=$(realpath "$corvida")

# The shard's number comes from Slurm at run time; everything else is quoted here.
shard_command="$(printf '%q ' "$corvida" "$job" "$source") --shard \"\$SLURM_ARRAY_TASK_ID/$count\""
(($# > 0)) && shard_command+=" $(printf '%q ' "$@")"
array=$(sbatch --parsable --array="1-$count" --job-name=corvida-shard --chdir="$PWD" \
    --output="$PWD/slurm-shard-%A_%a.log" --wrap "$shard_command")
array=${array%%;*}
echo "shards: job array $array (1-$count)" >&2

merge=$(sbatch --parsable "${wait_for_merge[@]}" --dependency="afterok:$array" \
    --kill-on-invalid-dep=yes --job-name=corvida-merge --chdir="$PWD" \
    --output="$PWD/slurm-merge-%j.log" --wrap "$(printf '%q ' "$corvida" merge "$source")")
echo "merge: job ${merge%%;*}, after every shard succeeded" >&2
