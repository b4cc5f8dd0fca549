#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging Corvida need, skipping those
# present. Installed without recommends, so every package the build needs is named here:
# Qt 6 Charts' CMake files need Qt 6 OpenGL's, which Debian only recommends.
set -euo pipefail

packages=(g++ cmake make cpp libcli11-dev nlohmann-json3-dev libssl-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
          qt6-base-dev qt6-charts-dev libqt6opengl6-dev
          dpkg-dev file
          parallel slurmctld slurmd slurm-client munge)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
