#!/usr/bin/env bash
# Runs one test process for CTest (every test binary's launcher) and passes its
# output and exit status through. When the process dies by a signal before it
# has printed a line, the log would show nothing but CTest's "Exception"; this
# says so plainly and adds the state of the X display the tests share, so that
# a display that cut a fresh connection is told apart from a fault of the test.
#
# usage: run-test-process.sh <test binary> [arguments...]
# KALEON_XDRIVER (the X driver binary), KALEON_XSERVER_PID and
# KALEON_XSERVER_LOG, when set by scripts/test.sh, let it describe the server.
set -u

output=$(mktemp)
trap 'rm -f "$output"' EXIT
# A signal CTest sends (its timeout) reaches the test, not just this shell.
trap 'kill -TERM "$test_pid" 2>/dev/null' TERM INT

"$@" > >(tee "$output") 2>&1 &
test_pid=$!
wait "$test_pid"
status=$?
# The signal handler above ends the first wait early; wait for the real end.
while kill -0 "$test_pid" 2>/dev/null; do
    wait "$test_pid"
    status=$?
done
# tee may still be writing what the test printed last.
wait 2>/dev/null

if [ "$status" -gt 128 ] && ! grep -q . "$output"; then
    signal=$(( status - 128 ))
    echo
    echo "run-test-process: $(basename "$1") ${*:2} died by signal $signal (SIG$(kill -l "$signal" 2>/dev/null || echo '?')) before printing its first line."
    if [ -z "${DISPLAY:-}" ]; then
        echo "run-test-process: no X display was set."
    else
        if [ -n "${KALEON_XSERVER_PID:-}" ]; then
            if kill -0 "$KALEON_XSERVER_PID" 2>/dev/null; then
                echo "run-test-process: the X server (pid $KALEON_XSERVER_PID) is running."
            else
                echo "run-test-process: the X server (pid $KALEON_XSERVER_PID) is GONE."
            fi
        fi
        if [ -n "${KALEON_XDRIVER:-}" ] && [ -x "$KALEON_XDRIVER" ]; then
            "$KALEON_XDRIVER" state 2>&1 | sed 's/^/run-test-process: /'
        fi
        if [ -n "${KALEON_XSERVER_LOG:-}" ] && [ -s "$KALEON_XSERVER_LOG" ]; then
            echo "run-test-process: the X server's log ends:"
            tail -n 5 "$KALEON_XSERVER_LOG" | sed 's/^/    /'
        fi
    fi
fi

exit "$status"
