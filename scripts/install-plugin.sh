#!/usr/bin/env bash
# Builds the KaleonMulti plug-in (VST3) and installs it for the current user
# in ~/.vst3/KaleonMulti.vst3, where Linux hosts look for VST3 plug-ins. The
# new copy is made beside the installed one first; the installed one is moved
# aside only for the moment of the swap.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs" --target KaleonMulti_VST3

bundle=$(find build/KaleonMulti_artefacts -type d -name KaleonMulti.vst3 -printf '%T@ %p\n' 2>/dev/null \
         | sort -rn | head -n 1 | cut -d' ' -f2-)
if [ -z "$bundle" ]; then
    echo "The build produced no KaleonMulti.vst3 bundle." >&2
    exit 1
fi

target_folder="$HOME/.vst3"
mkdir -p "$target_folder"
staging=$(mktemp -d "$target_folder/.KaleonMulti.vst3.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cp -R "$bundle" "$staging/KaleonMulti.vst3"
if [ -e "$target_folder/KaleonMulti.vst3" ]; then
    mv "$target_folder/KaleonMulti.vst3" "$staging/previous"
fi
mv "$staging/KaleonMulti.vst3" "$target_folder/KaleonMulti.vst3"
echo "Installed $target_folder/KaleonMulti.vst3"
