#!/usr/bin/env bash
# Installs what is needed, builds, puts a sample market in place unless market data is
# already there, and starts Trevano in run/, the folder that holds the item-name file.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
build_dir=$(cd "${BUILD_DIR:-build}" && pwd)
run_dir=$PWD/run
# The application-data folder Qt derives for the program `trevano`.
data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/trevano
market_file=$data_dir/kline_cache.bin
names_file=$run_dir/goods_cache_clean.json

mkdir -p "$run_dir" "$data_dir"
if [ ! -s "$market_file" ]; then
    echo "No market data yet: writing a sample market (3000 items, one year up to yesterday)."
    sample_names=$names_file
    # Item names already in place are the user's: keep them.
    [ -e "$names_file" ] && sample_names=$(mktemp)
    "$build_dir/tools/samplemarket/trevano-samplemarket" \
        --market-dir "$data_dir" --names "$sample_names" --items 3000 --days 365
    [ "$sample_names" = "$names_file" ] || rm -f "$sample_names"
elif [ ! -e "$names_file" ]; then
    echo "Note: $names_file is missing; items will show as 未知饰品[id]."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found (DISPLAY is not set): start Trevano from a desktop session." >&2
    exit 1
fi
cd "$run_dir"
exec "$build_dir/trevano" "$@"
