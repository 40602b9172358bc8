#!/usr/bin/env bash
# Builds the Kaleon application and starts it. Arguments are passed on to it.
set -euo pipefail
cd "$(dirname "$0")/.."

# JUCE cannot open a window without an X display and would end inside its
# start-up; say so before building anything.
if [ -z "${DISPLAY:-}" ]; then
    echo "Kaleon needs an X display and DISPLAY is not set (try: xvfb-run -a scripts/run.sh)." >&2
    exit 1
fi

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs" --target Kaleon

app=$(find build -type f -path '*Kaleon_artefacts*' -name Kaleon -perm -u+x | head -n 1)
if [ -z "$app" ]; then
    echo "The build produced no Kaleon application." >&2
    exit 1
fi

# With no sound card and no JACK server the application still starts; its
# device label then shows no device.
exec "$app" "$@"
