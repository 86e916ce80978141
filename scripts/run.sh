#!/usr/bin/env bash
# Installs what is needed, builds, puts a sample market in place unless market data is
# already there, starts the loopback stand-in for the outside services unless the user has a
# services.ini of their own, and starts Trevano in run/, the folder that holds the item-name file.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found (DISPLAY is not set): start Trevano from a desktop session." >&2
    exit 1
fi
# Only what this script runs: the program (with its help file), the stand-in and the
# sample-market tool; scripts/test.sh builds the rest.
bash scripts/build.sh trevano trevano-standin trevano-samplemarket
build_dir=$(cd "${BUILD_DIR:-build}" && pwd)
run_dir=$PWD/run
# The application-data folder Qt derives for the program `trevano`.
data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/trevano
market_file=$data_dir/kline_cache.bin
names_file=$run_dir/goods_cache_clean.json

mkdir -p "$run_dir" "$data_dir"
# The help window reads its data file from the working folder; the build makes it.
cp "$build_dir/xollint.dat" "$run_dir/"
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

# Without a services.ini of the user's own, the outside services are played by the loopback
# stand-in: it writes a services.ini marked as its own (refreshed at every run) and stops
# when the program ends. A services.ini without the mark is the user's and is left alone.
services_ini=$data_dir/services.ini
standin_marker='; trevano-standin:'
standin_pid=
stop_standin() {
    if [ -n "$standin_pid" ]; then
        kill "$standin_pid" 2>/dev/null || true
        wait "$standin_pid" 2>/dev/null || true
    fi
}
if [ ! -e "$services_ini" ] || head -n 1 "$services_ini" | grep -qF "$standin_marker"; then
    echo "No services.ini of your own: starting the loopback stand-in (not the real services)."
    echo "Log in with any 11-digit number and the code the stand-in prints below."
    rm -f "$services_ini"
    "$build_dir/tools/standin/trevano-standin" --services-ini "$services_ini" &
    standin_pid=$!
    trap stop_standin EXIT
    for _ in $(seq 100); do
        [ -s "$services_ini" ] && break
        kill -0 "$standin_pid" 2>/dev/null || { echo "The stand-in did not start." >&2; exit 1; }
        sleep 0.1
    done
    [ -s "$services_ini" ] || { echo "The stand-in wrote no services.ini." >&2; exit 1; }
fi

cd "$run_dir"
status=0
"$build_dir/trevano" "$@" || status=$?
if [ -n "$standin_pid" ]; then
    # A logout restarts the program as a new process of its own; keep serving it.
    while pgrep -f "^$build_dir/trevano( |\$)" >/dev/null; do sleep 1; done
fi
exit "$status"
