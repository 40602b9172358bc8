#!/usr/bin/env bash
# Builds Kaleon and runs every test. Then builds the engine tests and the fuzz
# targets once more with clang, AddressSanitizer, UndefinedBehaviorSanitizer
# and libFuzzer, runs the engine tests and fuzzes each target briefly (skip
# that part with KALEON_SKIP_SANITIZE=1; KALEON_FUZZ_SECONDS sets the time per
# target, 30 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)
start=$(date +%s)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
(cd build && xvfb-run -a ctest --output-on-failure -j "$jobs")

if [ "${KALEON_SKIP_SANITIZE:-0}" != "1" ]; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja \
        -DKALEON_SANITIZE=ON -DKALEON_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug
    fuzz_targets=$(find fuzz -maxdepth 1 -name '*Fuzz.cpp' -exec basename {} .cpp \; | sort)
    cmake --build build-sanitize -j "$jobs" --target KaleonEngineTests $fuzz_targets

    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # The half-minute sweep of every effect type checks numbers, not memory,
    # and takes an hour under the sanitizers; the short top-rate sweep beside
    # it covers the lines' bounds.
    build-sanitize/tests/KaleonEngineTests --gtest_brief=1 --gtest_filter='-AllTypes/EffectSweep.*'


    seconds=${KALEON_FUZZ_SECONDS:-30}
    for target in $fuzz_targets; do
        corpus_name=$(echo "${target%Fuzz}" | tr '[:upper:]' '[:lower:]')
        work=$(mktemp -d)
        cp -r "fuzz/corpus/$corpus_name/." "$work/" 2>/dev/null || true
        echo "Fuzzing $target for ${seconds} s"
        build-sanitize/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 "$work"
        rm -rf "$work"
    done
fi

echo "All tests passed in $(( $(date +%s) - start )) s."
