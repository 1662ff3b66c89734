#!/usr/bin/env bash
# Builds Vimlo and starts it from its program folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMLO_TESTS=OFF >/dev/null
cmake --build "$root/build"
cd "$root/build/program"
exec ./vimlo "$@"
