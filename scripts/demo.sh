#!/usr/bin/env bash
# Installs what is missing, builds Corvida, and explores a bundled example from the command line:
# the Pareto-optimal (time, power) configurations of the FIR filter under the default selection
# widened to every supply voltage and both cache line sizes 16 and 32.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

example=${1:-examples/fir.c}
mkdir -p build/demo
cd build/demo
../bin/corvida explore "../../$example" --set SupplyVoltage=all --set ICacheLine=16,32 --set DCacheLine=16,32
name=$(basename "$example")
echo
echo "== $name.par.txt (Pareto-optimal configurations) =="
cat "$name.par.txt"
