#!/usr/bin/env bash
# Installs, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own
# folder (build-asan/, or $BUILD_DIR) and runs the whole test suite there. Any report of either
# sanitizer fails the test that caused it. The tests run under a new, empty home folder, as in
# scripts/test.sh. JOBS sets the parallelism (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

# Leaks are not checked: Qt, fontconfig and the platform plugins keep allocations for the
# life of the process, which LeakSanitizer would report at every exit (the build runs
# sanitized tools of its own too).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build-asan}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVANO_SANITIZE=ON
cmake --build "$build_dir" --parallel "$jobs"
bash scripts/ctest-fresh-home.sh "$build_dir" --parallel "$jobs"
