#!/usr/bin/env bash
# Tries Vimlo on one machine: starts the local test mail servers, makes a demo
# program folder (build/demo/) with two children who are friends of each other,
# Anna (bokmål) and Bjørn (English), and starts the program there. Anna writes
# to Bjørn, then Bjørn picks himself and reads.
#
# The demo has a program folder of its own, so real users in build/program are
# never touched. Run again, it keeps the demo's users and mail; with --fresh it
# starts the demo over.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/build/demo"

"$root/tools/setup.sh"
mailserver="$root/tests/mailserver/mailserver.sh"
"$mailserver" install
"$mailserver" status >/dev/null 2>&1 || "$mailserver" start

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMLO_TESTS=OFF >/dev/null
cmake --build "$root/build"

if [ "${1:-}" = "--fresh" ]; then
    rm -rf "$demo"
fi
mkdir -p "$demo"
# The program and what ships beside it, fresh from the build, without the
# stores and pictures of the real users; the demo's own stores stay.
tar -C "$root/build/program" --exclude='./*.vimlo*' --exclude='./Pictures' -cf - . | tar -C "$demo" -xf -
if [ ! -s "$demo/userlist.vimlo" ]; then
    rm -f "$demo/userlist.vimlo" "$demo/configuration.vimlo"
    python3 "$root/tools/demo/make-demo-users.py" --pair "$demo" >/dev/null
fi
cd "$demo"
exec ./vimlo
