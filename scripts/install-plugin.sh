#!/usr/bin/env bash
# Builds the KaleonMulti plug-in (VST3) and installs it for the current user
# in ~/.vst3/KaleonMulti.vst3, where Linux hosts look for VST3 plug-ins. An
# installed copy is replaced only once the new one is completely in place.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs" --target KaleonMulti_VST3

bundle=$(find build -type d -path '*KaleonMulti_artefacts*' -name KaleonMulti.vst3 | head -n 1)
if [ -z "$bundle" ]; then
    echo "The build produced no KaleonMulti.vst3 bundle." >&2
    exit 1
fi

target_folder="$HOME/.vst3"
mkdir -p "$target_folder"
staging=$(mktemp -d "$target_folder/.KaleonMulti.vst3.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cp -R "$bundle" "$staging/KaleonMulti.vst3"
rm -rf "$target_folder/KaleonMulti.vst3"
mv "$staging/KaleonMulti.vst3" "$target_folder/KaleonMulti.vst3"
echo "Installed $target_folder/KaleonMulti.vst3"
