#!/usr/bin/env bash
# Installs what is missing, builds Corvida and runs every test: once in a normal build with
# warnings as errors, once under AddressSanitizer and UndefinedBehaviorSanitizer. Both builds
# require every part (the workbench included) and the tests: a missing one fails the command.
# Then the Slurm recipe for real on a one-node cluster (about 30 s; it needs root to start the
# daemons).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -DCORVIDA_WERROR=ON -DCORVIDA_REQUIRE_GUI=ON -DCORVIDA_TESTS=ON \
      -DCORVIDA_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCORVIDA_SANITIZE=ON -DCORVIDA_WERROR=ON \
      -DCORVIDA_BENCH=OFF -DCORVIDA_REQUIRE_GUI=ON -DCORVIDA_TESTS=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [ "$(id -u)" -eq 0 ]; then
    scripts/slurm-check.sh build
else
    echo "Skipping the Slurm check: starting its daemons needs root."
fi
