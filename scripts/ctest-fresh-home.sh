#!/usr/bin/env bash
# Runs the tests of the build folder $1 (further arguments go to ctest) under a new, empty home
# folder that is removed afterwards: every run is one on a fresh machine, and nothing an earlier
# run left behind can hide a failure. Only the tests get it; installing and building keep the
# user's home, where the package manager and the compiler keep their settings and caches.
set -euo pipefail

build_dir=$1
shift
home=$(mktemp -d "${TMPDIR:-/tmp}/trevano-test-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
# The temporary folder too: what a crashed or killed test leaves there goes with the rest.
mkdir "$home/tmp"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$home" TMPDIR="$home/tmp" \
    ctest --test-dir "$build_dir" --output-on-failure "$@"
