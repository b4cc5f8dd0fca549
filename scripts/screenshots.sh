#!/usr/bin/env bash
# Renders the workbench's screenshots into docs/: the main window after an exploration of a
# bundled example and the exact front of the same selection (plot and result windows open) and
# the parameter dialog. The windows are real
# X windows on a virtual display (xvfb-run), run in a neutral folder so that no title shows a
# path of this machine; the pictures are then checked to have been taken that way.
#
#   scripts/screenshots.sh [SOURCE]      (default examples/fir.c)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source=${1:-examples/fir.c}

command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (apt-get install xvfb xauth)" >&2; exit 1; }

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target corvida-screenshots cpp lcc

# The workbench writes its result files to the directory it runs in; the window titles show it.
demo=${TMPDIR:-/tmp}/corvida-demo
rm -rf "$demo"
mkdir -p "$demo"
cp "$source" "$demo/"
cd "$demo"
xvfb-run -a -s "-screen 0 1400x900x24" env QT_QPA_PLATFORM=xcb \
    "$root/build/bin/corvida-screenshots" "$root/docs" "$(basename "$source")"

QT_QPA_PLATFORM=offscreen "$root/build/bin/corvida-screenshots" --check \
    --forbid "$root" --forbid "${HOME:-/root}/" --forbid /work/ \
    "$root/docs/workbench.png" "$root/docs/parameter_dialog.png"
