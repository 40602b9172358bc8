#!/usr/bin/env bash
# End-to-end test of the Kaleon application: starts the real binary under an
# X server of its own with a throw-away HOME, clicks its title-bar buttons
# with real X input, quits it by signal and checks what it left in
# "Kaleon.settings". With jackd installed, a run against a JACK server with
# the dummy driver checks that the application opens it and names it.
#
# usage: run-app-e2e.sh <Kaleon binary> <XDriver binary> [screenshot.png]
# Exit status 77 (skipped) when Xvfb is missing.
set -u

app=$1
driver=$2
shot=${3:-}

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
note() { echo "-- $*"; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/install-deps.sh installs it)"
[ -x "$app" ] || fail "no application at $app"
[ -x "$driver" ] || fail "no X driver at $driver"

work=$(mktemp -d)
xvfb_pid=""
jack_pid=""
app_pid=""

cleanup()
{
    for pid in $app_pid $jack_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# An X server of the test's own.
. "$(dirname "$0")/own-x-server.sh"
start_own_x_server "$work" "$driver"

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
settings="$HOME/.config/Velmorane/Kaleon/Kaleon.settings"

# --- Without a display: the application says why on standard error and ends ----
# Once with DISPLAY naming a display that no server holds (every X server keeps
# a lock file while it runs), once with DISPLAY unset.
unheld=99
while [ -e "/tmp/.X$unheld-lock" ] || [ -e "/tmp/.X11-unix/X$unheld" ]; do unheld=$((unheld + 1)); done
for display in ":$unheld" ""; do
    if [ -n "$display" ]; then
        DISPLAY=$display timeout 60 "$app" >"$work/app.log" 2>&1
    else
        env -u DISPLAY timeout 60 "$app" >"$work/app.log" 2>&1
    fi
    status=$?
    [ "$status" -eq 1 ] || { cat "$work/app.log"; fail "without a display (DISPLAY \"$display\") the application ended with status $status"; }
    [ "$(grep -c '^Kaleon cannot start: no X display can be reached' "$work/app.log")" -eq 1 ] \
        || { cat "$work/app.log"; fail "without a display (DISPLAY \"$display\") the application did not say why, once"; }
    [ -e "$settings" ] && fail "without a display the application wrote its settings"
done
note "no display: the start refused and told on standard error"

# No JACK server in the first runs, and none started on the application's behalf.
export JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="kaleon-e2e-none-$$"

value()
{
    # A key's value in the settings file, as the properties file writes it.
    sed -n "s/.*<VALUE name=\"$1\" val=\"\\([^\"]*\\)\".*/\\1/p" "$settings"
}

start_app()
{
    "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    geometry=$("$driver" find Kaleon 60000) || { cat "$work/app.log"; fail "the main window did not appear"; }
    read -r wx wy ww wh <<<"$geometry"
    note "main window at $wx,$wy size ${ww}x$wh"
    # The editor builds its pages after the window shows; give it a moment.
    sleep 2
}

alive() { kill -0 "$app_pid" 2>/dev/null; }

stop_app()
{
    kill "-$1" "$app_pid"
    for _ in $(seq 1 300); do
        alive || break
        sleep 0.1
    done
    alive && fail "the application did not quit on SIG$1"
    wait "$app_pid"
    local status=$?
    app_pid=""
    [ "$status" -eq 0 ] || { cat "$work/app.log"; fail "the application ended with status $status after SIG$1"; }
}

label_shot()
{
    # The device-name label: 307..427 across, 5..24 down in the title bar.
    import -window root -crop "120x19+$((wx + 307))+$((wy + 5))" "$1"
}

expect()
{
    local key=$1 want=$2 got
    got=$(value "$key")
    [ "$got" = "$want" ] || fail "\"$key\" is \"$got\", expected \"$want\""
}

# --- First start: defaults, centred window, both buttons, SIGINT -----------------
start_app

[ $(( (1600 - ww) / 2 - wx )) -le 1 ] && [ $(( wx - (1600 - ww) / 2 )) -le 1 ] \
    || fail "a first start should centre the window; it is at x $wx"
[ $(( (1200 - wh) / 2 - wy )) -le 1 ] && [ $(( wy - (1200 - wh) / 2 )) -le 1 ] \
    || fail "a first start should centre the window; it is at y $wy"

[ -n "$shot" ] && import -window root "$shot"
command -v import >/dev/null && label_shot "$work/label-none.png"

windows=$("$driver" count)

note "click Audio Setup"
"$driver" click $((wx + 250)) $((wy + 14))
sleep 1.5
alive || fail "the application ended after Audio Setup was clicked"
if [ "$("$driver" count)" -gt "$windows" ]; then
    "$driver" key Escape
    for _ in $(seq 1 50); do [ "$("$driver" count)" -le "$windows" ] && break; sleep 0.1; done
    [ "$("$driver" count)" -le "$windows" ] || fail "Escape did not close the settings dialog"
else
    note "Audio Setup opened no window of its own here"
fi

note "click File"
"$driver" click $((wx + 38)) $((wy + 14))
for _ in $(seq 1 50); do [ "$("$driver" count)" -gt "$windows" ] && break; sleep 0.1; done
[ "$("$driver" count)" -gt "$windows" ] || fail "File showed no menu"
"$driver" key Escape
for _ in $(seq 1 50); do [ "$("$driver" count)" -le "$windows" ] && break; sleep 0.1; done
[ "$("$driver" count)" -le "$windows" ] || fail "Escape did not close the File menu"
alive || fail "the application ended after the File menu"

stop_app INT

[ -f "$settings" ] || fail "no settings file at $settings"
expect windowX "$wx"
expect windowY "$wy"
expect tempo 120
expect pluginsType VST
expect scale 0.5
expect audioSetup ""
value filterState | grep -Eq '^[0-9]+\.[.A-Za-z0-9+]+$' || fail "\"filterState\" is missing or not in the memory-block text form"
grep -q 'name="lastStateFile"' "$settings" && fail "\"lastStateFile\" was written though no session was used"
note "first start: settings as expected"
# No JACK server runs here: libjack's own lines about failing to reach one
# must not reach the terminal.
if grep -Eiq 'cannot connect to server|jack server is not running' "$work/app.log"; then
    cat "$work/app.log"
    fail "libjack's connection messages reached the terminal"
fi

# --- Second start: a stored position and tempo are used; SIGTERM quits ----------
sed -i -e 's/<VALUE name="windowX" val="[^"]*"/<VALUE name="windowX" val="50"/' \
       -e 's/<VALUE name="windowY" val="[^"]*"/<VALUE name="windowY" val="60"/' \
       -e 's/<VALUE name="tempo" val="[^"]*"/<VALUE name="tempo" val="99.5"/' \
       -e 's/<VALUE name="scale" val="[^"]*"/<VALUE name="scale" val="0.625"/' "$settings"
start_app
[ "$wx" -eq 50 ] && [ "$wy" -eq 60 ] || fail "the stored position 50,60 was not used: the window is at $wx,$wy"
stop_app TERM
expect windowX 50
expect windowY 60
expect tempo 99
expect scale 0.625
note "second start: stored position, tempo and scale kept"

# --- The window's close button quits like a signal ----------------------------
start_app
note "click the close button"
"$driver" click $((wx + ww - 14)) $((wy + 13))
for _ in $(seq 1 300); do
    alive || break
    sleep 0.1
done
alive && fail "the close button did not quit the application"
wait "$app_pid" || fail "the application ended with an error after the close button"
app_pid=""
expect windowX 50
expect tempo 99
note "close button: quit and settings kept"

# --- A damaged settings file: set aside, and told above the main window --------
damaged='<PROPERTIES><VALUE name="tempo" val="9'
printf '%s' "$damaged" >"$settings"
windows_before=$("$driver" count)
start_app
for _ in $(seq 1 50); do [ "$("$driver" count)" -gt "$((windows_before + 1))" ] && break; sleep 0.1; done
[ "$("$driver" count)" -gt "$((windows_before + 1))" ] || fail "no notice was shown of the damaged settings file"
[ "$("$driver" top)" != "Kaleon" ] || fail "the main window covers the notice of the damaged settings file"
[ "$(cat "$settings.damaged")" = "$damaged" ] || fail "the damaged settings file was not kept whole beside it"
stop_app TERM
rm -f "$settings.damaged"
note "damaged settings: set aside and told above the main window"

# --- With a JACK server: the application opens it and names it ------------------
if ! command -v jackd >/dev/null; then
    note "jackd is not installed: the run with an audio device is left out"
    exit 0
fi

export JACK_DEFAULT_SERVER="kaleon-e2e-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$work/jack.log" 2>&1 &
jack_pid=$!
jack_up=0
for _ in $(seq 1 100); do
    jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1 && { jack_up=1; break; }
    alive_jack=$(kill -0 "$jack_pid" 2>/dev/null && echo 1 || echo 0)
    [ "$alive_jack" = 1 ] || break
    sleep 0.1
done
if [ "$jack_up" != 1 ]; then
    note "jackd did not start with the dummy driver: the run with an audio device is left out"
    cat "$work/jack.log"
    exit 0
fi

sed -i -e 's/<VALUE name="scale" val="[^"]*"/<VALUE name="scale" val="0.5"/' "$settings"
start_app
ports=""
for _ in $(seq 1 100); do
    ports=$(jack_lsp -s "$JACK_DEFAULT_SERVER" 2>/dev/null | grep -v '^system:' || true)
    [ -n "$ports" ] && break
    sleep 0.1
done
[ -n "$ports" ] || fail "the application opened no JACK client"
note "JACK ports of the application: $(echo $ports)"
echo "$ports" | grep -qv '^Kaleon:' && fail "the application's JACK client is not called Kaleon: $(echo $ports)"

if command -v compare >/dev/null; then
    label_shot "$work/label-jack.png"
    differing=$(compare -metric AE "$work/label-none.png" "$work/label-jack.png" null: 2>&1 || true)
    [ "${differing%% *}" != "0" ] || fail "the device label still shows no device with JACK running"
fi

stop_app INT
note "JACK run: device opened and named"

# --- A tapped tempo beyond the tempo box's 500 survives a restart -------------
# with the stored device choice: the start is no first run.
sed -i -e 's|<VALUE name="audioSetup" val=""/>|<VALUE name="audioSetup"><DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="44100.0" audioDeviceBufferSize="512"/></VALUE>|' \
       -e 's/<VALUE name="tempo" val="[^"]*"/<VALUE name="tempo" val="600"/' "$settings"
grep -q 'deviceType="JACK"' "$settings" || fail "could not store a device choice for the test"
start_app
stop_app TERM
expect tempo 600
grep -q 'deviceType="JACK"' "$settings" || fail "the stored device choice was reset at a start with tempo 600"
note "tempo 600: kept with the device choice"
exit 0
