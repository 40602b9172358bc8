#!/usr/bin/env bash
# Builds Kaleon and runs every test, then runs the engine tests once more built
# with AddressSanitizer and UndefinedBehaviorSanitizer (skip that part with
# KALEON_SKIP_SANITIZE=1).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)
start=$(date +%s)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
(cd build && xvfb-run -a ctest --output-on-failure -j "$jobs")

if [ "${KALEON_SKIP_SANITIZE:-0}" != "1" ]; then
    cmake -S . -B build-sanitize -G Ninja -DKALEON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    cmake --build build-sanitize -j "$jobs" --target KaleonEngineTests
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        build-sanitize/tests/KaleonEngineTests --gtest_brief=1
fi

echo "All tests passed in $(( $(date +%s) - start )) s."
