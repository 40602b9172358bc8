#!/usr/bin/env bash
# Builds Kaleon and runs every test. Then builds the engine tests, the plug-in
# with its host test and the fuzz targets once more with clang,
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer, runs the engine
# and host tests and fuzzes each target briefly (skip
# that part with KALEON_SKIP_SANITIZE=1; KALEON_FUZZ_SECONDS sets the time per
# target, 30 by default). Last it builds the thread suites of the engine
# tests, the plug-in and its host test once more with clang and
# ThreadSanitizer, and runs them: the tests labelled "tsan", which hand
# states, preset loads and parameter news between threads (skip that pass
# with KALEON_TSAN_PASS=0).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)
start=$(date +%s)

# Each stage's time goes to the end of the log, to keep an eye on CI's limit.
stage_times=()
stage_start=$start
end_stage() {
    local now
    now=$(date +%s)
    stage_times+=("$1: $(( now - stage_start )) s")
    stage_start=$now
}

# One X server for both test passes, of this script's own rather than
# xvfb-run's: it never resets (-noreset), so a test process connecting while
# another disconnects cannot land in a reset and be cut off, and the
# window-manager atoms JUCE asks for are interned once, before any test runs.
# Xvfb picks a free display itself (-displayfd); the tests read DISPLAY.
xserver_pid=""
xserver_dir=$(mktemp -d)
stop_xserver() {
    [ -z "$xserver_pid" ] || kill "$xserver_pid" 2>/dev/null || true
    rm -rf "$xserver_dir"
}
trap stop_xserver EXIT
start_xserver() {
    local driver=$1
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -noreset -nolisten tcp \
        3>"$xserver_dir/display" >"$xserver_dir/xvfb.log" 2>&1 &
    xserver_pid=$!
    # Xvfb writes its display number once it takes connections. A machine
    # that stalls can hold it up for minutes, so the wait ends on the server
    # itself, ready or dead; the limit is there only against a server that
    # hangs.
    local limit=$(( SECONDS + 600 ))
    while [ ! -s "$xserver_dir/display" ] && kill -0 "$xserver_pid" 2>/dev/null && [ "$SECONDS" -lt "$limit" ]; do
        sleep 0.05
    done
    [ -s "$xserver_dir/display" ] || { cat "$xserver_dir/xvfb.log" >&2; echo "Xvfb did not start." >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$xserver_dir/display")"
    "$driver" atoms
    # What the test launcher (tests/run-test-process.sh) reports the display with.
    export KALEON_XDRIVER=$driver KALEON_XSERVER_PID=$xserver_pid KALEON_XSERVER_LOG="$xserver_dir/xvfb.log"
    echo "Tests run on X display $DISPLAY: $("$driver" state)"
}

# Kaleon's own sources build without a warning or a note: each build's output
# is kept, and a line that names one of our files with either fails the run
# (JUCE's and the system's headers are outside this tree).
build_clean() {
    local log status=0 found
    log=$(mktemp)
    cmake --build "$@" 2>&1 | tee "$log" || status=$?
    found=$(awk -v root="$PWD/" 'index($0, root) == 1 && /: (warning|note): /' "$log")
    rm -f "$log"
    [ "$status" = 0 ] || exit "$status"
    if [ -n "$found" ]; then
        printf 'The build warned in Kaleon'"'"'s own sources:\n%s\n' "$found" >&2
        exit 1
    fi
}

cmake -S . -B build -G Ninja
build_clean build -j "$jobs"
end_stage "gcc build"
start_xserver "$PWD/build/tests/KaleonXDriver"
(cd build && ctest --output-on-failure -j "$jobs")
end_stage "tests"

if [ "${KALEON_SKIP_SANITIZE:-0}" != "1" ]; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja \
        -DKALEON_SANITIZE=ON -DKALEON_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug
    fuzz_targets=$(find fuzz -maxdepth 1 -name '*Fuzz.cpp' -exec basename {} .cpp \; | sort)
    build_clean build-sanitize -j "$jobs" --target KaleonEngineTests KaleonMultiHostTests $fuzz_targets
    end_stage "sanitizer build"

    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Side by side, on the same display as the first pass, so that the window
    # and editor code runs under the sanitizers too (tests/CMakeLists.txt says
    # how the tests are dealt out).
    (cd build-sanitize && ctest --output-on-failure -j "$jobs" -L 'engine|plugin')
    end_stage "sanitizer tests"

    seconds=${KALEON_FUZZ_SECONDS:-30}
    # Each target fuzzes a copy of its seed corpus. The targets run side by
    # side, as many at once as there are cores; each one's result is shown
    # when it ends, and any failure fails the run after the batch.
    # A target's fuzz/<target>.options adds options of its own (one line);
    # coming last, they override these (a longer -timeout for a target whose
    # largest valid input is slow under the sanitizers).
    fuzz_one() {
        local target=$1 corpus_name work status=0 options=()
        corpus_name=$(echo "${target%Fuzz}" | tr '[:upper:]' '[:lower:]')
        work=$(mktemp -d)
        cp -r "fuzz/corpus/$corpus_name/." "$work/" 2>/dev/null || true
        if [ -f "fuzz/$target.options" ]; then
            read -r -a options < "fuzz/$target.options" || true
        fi
        build-sanitize/fuzz/"$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
            "${options[@]}" "$work" >"$work.log" 2>&1 || status=$?
        echo "Fuzzed $target for ${seconds} s (exit status $status)"
        # JUCE logs each of its assertions, so a full log can be long: the
        # final statistics when all went well, the end of the log otherwise.
        if [ "$status" = 0 ]; then
            grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$work.log" || true
        else
            tail -n 150 "$work.log"
        fi
        rm -rf "$work" "$work.log"
        return "$status"
    }

    fuzz_failed=0
    running=()
    for target in $fuzz_targets; do
        fuzz_one "$target" &
        running+=($!)
        if [ "${#running[@]}" -ge "$jobs" ]; then
            for pid in "${running[@]}"; do wait "$pid" || fuzz_failed=1; done
            running=()
        fi
    done
    for pid in "${running[@]}"; do wait "$pid" || fuzz_failed=1; done
    [ "$fuzz_failed" = 0 ] || { echo "A fuzz target failed." >&2; exit 1; }
    end_stage "fuzzing"
fi

if [ "${KALEON_TSAN_PASS:-1}" = "1" ]; then
    CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DKALEON_TSAN=ON -DCMAKE_BUILD_TYPE=Debug
    build_clean build-tsan -j "$jobs" --target KaleonThreadTests KaleonMultiHostTests
    end_stage "ThreadSanitizer build"

    # On the same display as the passes before; the suppressions and options
    # come with each test (tests/CMakeLists.txt).
    (cd build-tsan && ctest --output-on-failure -j "$jobs" -L tsan)
    end_stage "ThreadSanitizer tests"
fi

printf '%s\n' "${stage_times[@]}"
echo "All tests passed in $(( $(date +%s) - start )) s."
