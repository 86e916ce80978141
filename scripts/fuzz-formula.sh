#!/usr/bin/env bash
# Fuzzes the formula evaluator with clang's libFuzzer, under AddressSanitizer (with its leak
# check) and UndefinedBehaviorSanitizer, for SECONDS (default 1800) with JOBS workers
# (default: all cores).
# Any report stops the run and leaves the input that caused it in build-fuzz/. The corpus starts
# from tools/fuzz/seeds.txt, one formula a line, and grows in build-fuzz/corpus.
#   bash scripts/fuzz-formula.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-1800}
jobs=${JOBS:-$(nproc)}
fuzz_dir=${FUZZ_DIR:-build-fuzz}

# clang with its sanitizer and fuzzer runtimes.
bash scripts/install-deps.sh clang libclang-rt-dev

# The engine's header comes hash-checked from configuring the usual build; nothing is built there.
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
header_dir=$build_dir/_deps/exprtk/include

mkdir -p "$fuzz_dir/corpus"
# Without the check of pointers computed past a vector, which the engine refuses only after
# computing them, as in the sanitized build (cmake/ExprTk.cmake).
flags=(-std=c++17 -O1 -g -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined,float-cast-overflow
       -fno-sanitize=pointer-overflow -fno-sanitize-recover=all -I. -isystem "$header_dir"
       $(pkg-config --cflags Qt5Core))
if [ ! -x "$fuzz_dir/formula_fuzzer" ] \
   || [ -n "$(find analysis/formula tools/fuzz "$header_dir" -newer "$fuzz_dir/formula_fuzzer" \
              \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \))" ]; then
    echo "Building $fuzz_dir/formula_fuzzer (the engine takes several minutes)"
    clang++ "${flags[@]}" tools/fuzz/formula_fuzzer.cpp analysis/formula/FormulaEvaluator.cpp \
        $(pkg-config --libs Qt5Core) -o "$fuzz_dir/formula_fuzzer"
fi

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
n=0
while IFS= read -r line; do
    [ -n "$line" ] && [ "${line:0:1}" != "#" ] || continue
    printf '%s' "$line" > "$seeds/seed-$n"
    n=$((n + 1))
done < tools/fuzz/seeds.txt

# The evaluator's own limits bound every formula; the fuzzer only has to stay above them.
# LeakSanitizer looks at every input whose allocations outnumber its frees, so a formula that
# keeps memory after its evaluator is gone (refused or not) is a report like any other.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$fuzz_dir"
./formula_fuzzer corpus "$seeds" -max_len=4100 -timeout=20 -rss_limit_mb=4096 \
    -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -print_final_stats=1
