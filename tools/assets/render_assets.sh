#!/bin/sh
# Builds the small Qt renderer (once, into /tmp) and runs it on a job list.
# Usage: tools/assets/render_assets.sh jobs.txt
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${TMPDIR:-/tmp}/vimlo-render-assets
if [ ! -x "$bin" ] || [ "$here/render_assets.cpp" -nt "$bin" ]; then
    g++ -std=c++20 -O2 -fPIC -o "$bin" "$here/render_assets.cpp" \
        $(pkg-config --cflags --libs Qt6Gui Qt6Svg Qt6Core)
fi
QT_QPA_PLATFORM=offscreen "$bin" \
    --font "$root/data/Fonts/Andika-Regular.ttf" \
    --font "$root/data/Fonts/Andika-Bold.ttf" "$@"
