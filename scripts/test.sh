#!/usr/bin/env bash
# Installs, builds and runs the whole test suite, the tests under a new, empty home folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
bash scripts/ctest-fresh-home.sh "${BUILD_DIR:-build}" --parallel "$(nproc)"
