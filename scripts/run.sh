#!/usr/bin/env bash
# Builds Kaleon and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"

app=$(find build -type f -name Kaleon -perm -u+x 2>/dev/null | head -n 1)
if [ -n "$app" ]; then
    exec "$app"
fi

echo
echo "Built in build/:"
find build -maxdepth 3 -type f \( -name '*.a' -o -perm -u+x \) ! -path '*/CMakeFiles/*' -printf '  %p\n' | sort
echo "The standalone application is not part of the build yet; the tests run with scripts/test.sh."
