#!/usr/bin/env bash
# Runs one simulation sweep (or, with -c front, one exact front search) as N shards with GNU
# parallel, then merges them into the files one `corvida simulate` (`corvida front`) would have
# written, in the current folder.
#
#   scripts/shards-parallel.sh [-c simulate|front] [-S SSHLOGINS] [-j JOBS] N SOURCE [--set NAME=VALUES]...
#
# Without -S every shard runs on this machine (JOBS at a time, default: one per core). With
# -S (GNU parallel's --sshlogin list, e.g. "host1,2/host2,:") the shards run on those hosts;
# every host must see this folder and SOURCE under the same paths (a shared file system) and
# have `corvida` on its PATH (or set CORVIDA to its full path). The merge always runs here.
set -euo pipefail

usage() {
    echo "usage: $0 [-c simulate|front] [-S SSHLOGINS] [-j JOBS] N SOURCE [--set NAME=VALUES]..." >&2
    exit 2
}

logins=""
jobs=""
job=simulate
while getopts "c:S:j:" option; do
    case $option in
    c) job=$OPTARG ;;
    S) logins=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -ge 2 ]] || usage
count=$1
source=$2
shift 2
[[ $count =~ ^[1-9][0-9]*$ ]] || usage
[[ $job == simulate || $job == front ]] || usage
corvida=${CORVIDA:-corvida}
command -v parallel >/dev/null || { echo "$0: GNU parallel is missing (apt-get install parallel)" >&2; exit 1; }

options=(--quote --halt now,fail=1 --line-buffer --tagstring "shard {}/$count")
[[ -n $jobs ]] && options+=(-j "$jobs")
if [[ -n $logins ]]; then
    # Each remote shard starts in this folder (--quote keeps the arguments whole there too).
    options+=(--sshlogin "$logins" --workdir "$PWD")
    source=$(realpath "$source")
fi

# Each shard writes SOURCE.shard-K-of-N.{out,rep,par}.txt (front: .out.txt, .front.txt and
# .front-points.txt) and its manifest here. A failed shard stops the others and the script,
# before the merge.
parallel "${options[@]}" "$corvida" "$job" "$source" --shard "{}/$count" "$@" ::: $(seq "$count")
"$corvida" merge "$source"
