#!/usr/bin/env bash
# Shows the main window on a generated sample market under Xvfb and saves what it shows:
#   00-program.png            the screen after starting build/trevano itself (against the
#                             loopback stand-in: the login dialog);
#   01-first-analysis.png     the main window after a first start against an in-process
#                             stand-in (a market file to download, two unread notices) and
#                             its first analysis;
#   02-filtered-analysis.png  after choosing a category, a wear filter and another analysis
#                             (weapons, field-tested, three red days in a row) and running it;
#   03-selected-item.png      the same with the first result selected;
#   06-ai-diagnosis.png       the AI diagnosis of that item, with a made-up sample report;
#   07-param-dialog.png       the parameter preset dialog on its accumulation page;
#   08-help.png               the help window showing the accumulation screener;
#   20-update-dialog.png, 21-update-refused.png  the update dialog offering the stand-in's
#                             sample version, and refusing its unsigned installer;
#   23-update-forced.png      the same version offered as a forced update;
#   22-message-centre.png     the message centre with three sample notices, one of them read;
#   10-market-download.png    "数据更新" pressed: a newer market file coming in, at 42 %;
#   30-login-phone.png, 31-login-wechat.png, 32-user-centre.png  the login dialog's phone
#                             page with a code sent, its WeChat page, and the user centre;
#   33-login-wechat-no-browser.png  the WeChat page when no browser opens;
#   09-backtest.png           the backtest window at the size it opens with, after a half-year
#                             run over those items (take profit, stop loss and trailing stop
#                             on), a trade selected; 09-backtest-wide.png the same widened to
#                             show every column;
#   04-chart.png, 05-ma-settings.png  the K-line chart of a generated item in its own
#                             1100 x 750 window (crosshair on a bar) and its settings dialog.
#   01..03-*-1300x800.png, 11..15-*-1300x800.png and the same for 1200x800: the first three
#                             pictures at the window's start size
#                             and at its least width, then a long item name selected with the
#                             crosshair at the chart's top right, a cleared search, the search
#                             history, the custom-filter rows and the MA dialog with empty fields.
# Usage: scripts/screenshot.sh [output folder]   (default: <build folder>/screenshots)
# Everything the program reads or writes lives in a temporary home, data and working
# folder that is removed afterwards; no real user folder is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/build.sh
build_dir=$(cd "${BUILD_DIR:-build}" && pwd)
out_dir=${1:-$build_dir/screenshots}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export TZ=${TZ:-Asia/Shanghai}
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# The market file goes to the program's application-data folder, the item names and the
# help file to its working folder.
run_dir="$work/run"
mkdir -p "$run_dir"
cp "$build_dir/xollint.dat" "$run_dir/"
"$build_dir/tools/samplemarket/trevano-samplemarket" \
    --market-dir "$XDG_DATA_HOME/trevano" --names "$run_dir/goods_cache_clean.json" \
    --items "${SAMPLE_ITEMS:-3000}" --days "${SAMPLE_DAYS:-365}"

screen="-screen 0 1600x1000x24"
cd "$run_dir"

# The driven run: fixed choices, pictures grabbed from the window itself.
xvfb-run -a -s "$screen" "$build_dir/tools/screenshot/trevano-screenshot" "$out_dir"
for size in 1300x800 1200x800; do
    xvfb-run -a -s "$screen" "$build_dir/tools/screenshot/trevano-screenshot" "$out_dir" --size "$size"
done
xvfb-run -a -s "$screen" "$build_dir/tools/chartshot/chartshot" \
    "$out_dir/04-chart.png" "$out_dir/05-ma-settings.png"

# The program as a user starts it, against the loopback stand-in as scripts/run.sh starts
# it, captured from the screen once it has settled: it opens on the login dialog.
xvfb-run -a -s "$screen" bash -c '
    "$3" --services-ini "$XDG_DATA_HOME/trevano/services.ini" >/dev/null & standin=$!
    for _ in $(seq 100); do [ -s "$XDG_DATA_HOME/trevano/services.ini" ] && break; sleep 0.1; done
    "$1" & pid=$!
    sleep "${SCREENSHOT_WAIT:-5}"
    import -window root "$2"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    kill "$standin"; wait "$standin" 2>/dev/null || true
' _ "$build_dir/trevano" "$out_dir/00-program.png" "$build_dir/tools/standin/trevano-standin"
echo "$out_dir/00-program.png"
