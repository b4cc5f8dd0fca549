#!/usr/bin/env bash
# Renders the workbench's screenshots into docs/: the main window after an exploration of a
# bundled example (plot and result windows open) and the parameter dialog. Uses Qt's offscreen
# platform, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source=${1:-examples/fir.c}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

# The workbench writes its result files to the directory it runs in.
mkdir -p build/screens
cd build/screens
QT_QPA_PLATFORM=offscreen "$root/build/bin/corvida-screenshots" "$root/docs" "$root/$source"
