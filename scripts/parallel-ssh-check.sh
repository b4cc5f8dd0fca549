#!/usr/bin/env bash
# Tries the GNU parallel recipe across "hosts" on one machine: starts a private sshd on a free
# localhost port (its own host key, a throw-away client key, nothing installed in ~/.ssh), runs
# a 3-shard sweep with scripts/shards-parallel.sh -S over ssh, and compares the merged files
# byte for byte with one process's sweep. Needs root and Debian's openssh-server and parallel.
#
#   scripts/parallel-ssh-check.sh [BUILD_DIR] [SOURCE]     (defaults: build, examples/fir.c)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
source=$(realpath "${2:-examples/fir.c}")
corvida=$build/bin/corvida
[[ -x $corvida ]] || { echo "$0: $corvida is not built" >&2; exit 1; }
sweep=(--set ICacheSize=1K,2K,4K --set DCacheSize=1K,2K --set SupplyVoltage=1.5,2.5,3.3)

work=$(mktemp -d /tmp/corvida-ssh.XXXXXX)
sshd_pid=""
cleanup() {
    [[ -n $sshd_pid ]] && kill "$sshd_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
chmod 600 "$work/authorized_keys"
mkdir -p /run/sshd
/usr/sbin/sshd -D -e -p "$port" -h "$work/host_key" -o ListenAddress=127.0.0.1 \
    -o AuthorizedKeysFile="$work/authorized_keys" -o PasswordAuthentication=no \
    -o PermitRootLogin=prohibit-password -o StrictModes=no -o UsePAM=no \
    -o PidFile="$work/sshd.pid" 2>"$work/sshd.log" &
sshd_pid=$!
cat >"$work/ssh_config" <<CONFIG
Host corvida-a corvida-b
    HostName 127.0.0.1
    Port $port
    User $(id -un)
    IdentityFile $work/client_key
    StrictHostKeyChecking no
    UserKnownHostsFile /dev/null
    LogLevel ERROR
CONFIG
for _ in $(seq 50); do
    ssh -F "$work/ssh_config" -o BatchMode=yes corvida-a true 2>/dev/null && break
    sleep 0.1
done

mkdir "$work/one" "$work/shards"
(cd "$work/one" && "$corvida" simulate "$source" "${sweep[@]}" >/dev/null 2>&1)
# Two "hosts" that are this machine over ssh: each shard runs in a remote shell.
(cd "$work/shards" && PARALLEL_SSH="ssh -F $work/ssh_config" CORVIDA=$corvida \
    "$OLDPWD/scripts/shards-parallel.sh" -S 1/corvida-a,1/corvida-b 3 "$source" "${sweep[@]}" \
    2>&1 | grep -E 'this shard|merged' || true)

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
((status == 0)) && echo "parallel over ssh check: PASS" || echo "parallel over ssh check: FAIL"
exit $status
