# Sourced by the scripts that run the Kaleon application under an X server of
# their own (bash; the caller defines fail).
#
# start_own_x_server <folder> <XDriver binary>: starts Xvfb on a free display
# that it picks itself (-displayfd), so that runs side by side never race for
# one, sets xvfb_pid and exports DISPLAY. The server keeps the atoms interned
# here for its whole life (-noreset): JUCE asks for window-manager atoms that
# only exist once some client has made them, and fails on a bare server
# otherwise. The folder receives the server's display number and log.
start_own_x_server()
{
    local folder=$1 driver=$2

    Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        [ -s "$folder/display" ] && break
        sleep 0.05
    done
    [ -s "$folder/display" ] || { cat "$folder/xvfb.log"; fail "the X server did not start"; }
    export DISPLAY=":$(head -n 1 "$folder/display")"

    for _ in $(seq 1 100); do
        "$driver" atoms 2>/dev/null && break
        sleep 0.1
    done
    "$driver" atoms || fail "the X server on $DISPLAY did not start"
}
