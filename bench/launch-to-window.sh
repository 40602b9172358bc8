#!/usr/bin/env bash
# Launch to window: the time from starting the Kaleon application to its main
# window being mapped, with the editor built inside it. Every run starts the
# application afresh, with a throw-away HOME (a first start: no settings, no
# plug-ins) and no audio device, under an X server of the script's own; the
# fastest of the runs is the figure, the one least disturbed by the rest of
# the machine.
#
# usage: launch-to-window.sh <Kaleon binary> <XDriver binary> [runs, 5]
# With CPUS set (a taskset list, e.g. CPUS=7), only the application is pinned
# to those cores; the X server and the polling stay where they are.
set -u

app=$1
driver=$2
runs=${3:-5}

fail() { echo "FAILED: $*" >&2; exit 1; }

command -v Xvfb >/dev/null || fail "Xvfb is not installed"
[ -x "$app" ] || fail "no application at $app"
[ -x "$driver" ] || fail "no X driver at $driver"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""

cleanup()
{
    for pid in $app_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# An X server of the script's own, as the application's end-to-end test has.
. "$(dirname "$0")/../tests/standalone/e2e/own-x-server.sh"
start_own_x_server "$work" "$driver"

unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
export JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="kaleon-launch-none-$$"

now_ns() { date +%s%N; }

launch()
{
    if [ -n "${CPUS:-}" ]; then
        taskset -c "$CPUS" "$app" >"$work/app.log" 2>&1 &
    else
        "$app" >"$work/app.log" 2>&1 &
    fi
    app_pid=$!
}

best=""
for run in $(seq 1 "$runs"); do
    export HOME="$work/home-$run"
    mkdir -p "$HOME"

    start=$(now_ns)
    launch
    # One look per call (a wait of 0 ms), so that the poll is as fine as a
    # call is short rather than the driver's own 100 ms step.
    found=""
    while [ -z "$found" ]; do
        if "$driver" find Kaleon 0 >/dev/null 2>&1; then
            found=$(now_ns)
        elif ! kill -0 "$app_pid" 2>/dev/null; then
            cat "$work/app.log" >&2
            fail "the application ended before its window showed"
        elif [ $(( ($(now_ns) - start) / 1000000 )) -gt 60000 ]; then
            fail "the main window did not show within 60 s"
        fi
    done
    ms=$(( (found - start) / 1000000 ))
    echo "run $run: ${ms} ms"
    [ -z "$best" ] || [ "$ms" -lt "$best" ] && best=$ms

    kill -TERM "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
done

echo "launch to window, fastest of $runs: ${best} ms"
