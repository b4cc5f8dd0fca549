#!/usr/bin/env bash
# A throw-away one-node Slurm cluster on this machine, for trying the job-array recipe without a
# real cluster. Everything (keys, configuration, state, logs, sockets) lives in one folder; no
# system service is used, so it also works where no init system runs.
#
#   scripts/slurm-local.sh start DIR   # prints "export SLURM_CONF=DIR/slurm.conf"
#   scripts/slurm-local.sh stop DIR    # stops exactly the daemons started in DIR
#
# Needs root (the daemons run as root here) and Debian's slurmctld, slurmd, slurm-client and munge.
set -euo pipefail

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}
[[ $# -eq 2 ]] || usage
action=$1
dir=$(realpath -m "$2")

stop_daemons() {
    local name pid
    for name in slurmd slurmctld munged; do
        [[ -f "$dir/$name.pid" ]] || continue
        pid=$(cat "$dir/$name.pid")
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/$name.pid"
    done
}

# A TCP port nobody listens on, so that two clusters (or another service) never collide.
free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_for() { # SECONDS DESCRIPTION COMMAND...
    local seconds=$1 what=$2
    local deadline=$((SECONDS + seconds))
    shift 2
    while ((SECONDS < deadline)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    echo "$0: $what did not come up within $seconds s; logs in $dir" >&2
    return 1
}

start() {
    for program in munged mungekey slurmctld slurmd sbatch scontrol; do
        command -v "$program" >/dev/null || {
            echo "$0: $program is missing (apt-get install slurmctld slurmd slurm-client munge)" >&2
            exit 1
        }
    done
    mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
    chmod 700 "$dir/munge"

    # munge: a private key and socket, run as root in the foreground of its own background job.
    [[ -f "$dir/munge/munge.key" ]] || mungekey --create --keyfile="$dir/munge/munge.key"
    chmod 600 "$dir/munge/munge.key"
    munged --force --foreground --key-file="$dir/munge/munge.key" \
        --socket="$dir/munge/munge.sock" --pid-file="$dir/munge/munged.pid" \
        --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed" \
        >"$dir/munged.stdout" 2>&1 &
    echo $! >"$dir/munged.pid"
    wait_for 10 munged test -S "$dir/munge/munge.sock"

    local host cpus memory
    host=$(hostname -s)
    cpus=$(nproc)
    memory=$(awk '/MemTotal/ {print int($2 / 1024 / 2)}' /proc/meminfo)
    cat >"$dir/slurm.conf" <<EOF
ClusterName=corvida
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.sock
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.daemon.pid
SlurmdPidFile=$dir/slurmd.daemon.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/builtin
ReturnToService=2
SlurmdTimeout=30
InactiveLimit=0
KillWait=5
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=local Nodes=$host Default=YES MaxTime=INFINITE State=UP OverSubscribe=NO
EOF

    # Neither the process tracking nor the task plugin above uses control groups. Naming the cgroup
    # plugin spares slurmd its search for a cgroup filesystem, which a chroot or a container may
    # lack ("No filesystem mounted on /sys/fs/cgroup" and no node).
    echo "CgroupPlugin=cgroup/v1" >"$dir/cgroup.conf"

    slurmctld -D -i -f "$dir/slurm.conf" >"$dir/slurmctld.stdout" 2>&1 &
    echo $! >"$dir/slurmctld.pid"
    slurmd -D -f "$dir/slurm.conf" >"$dir/slurmd.stdout" 2>&1 &
    echo $! >"$dir/slurmd.pid"

    export SLURM_CONF="$dir/slurm.conf"
    wait_for 30 slurmctld scontrol ping
    node_idle() { sinfo -h -N -o '%T' | grep -qx idle; }
    wait_for 60 "the node" node_idle
    echo "export SLURM_CONF=$dir/slurm.conf"
}

case $action in
start)
    # A cluster that did not come up completely is taken down again.
    trap 'stop_daemons' EXIT
    start
    trap - EXIT
    ;;
stop) stop_daemons ;;
*) usage ;;
esac
