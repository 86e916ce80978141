#!/usr/bin/env bash
# Saves the K-line chart of a generated item (1100 x 750, crosshair on a bar) as a PNG.
# Usage: scripts/chart-screenshot.sh [chart.png [dialog.png]]   (default: screenshots/chart.png)
# With a second path it also saves the moving-average settings dialog.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
out=${1:-screenshots/chart.png}
mkdir -p "$(dirname "$out")"
extra=()
if [ $# -ge 2 ]; then
    mkdir -p "$(dirname "$2")"
    extra=("$2")
fi
cmake --build "$build_dir" --target chartshot
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a "$build_dir/tools/chartshot/chartshot" "$out" "${extra[@]}"
else
    QT_QPA_PLATFORM=offscreen "$build_dir/tools/chartshot/chartshot" "$out" "${extra[@]}"
fi
