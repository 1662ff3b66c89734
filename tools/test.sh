#!/usr/bin/env bash
# Builds Vimlo with AddressSanitizer and UndefinedBehaviorSanitizer, starts the
# test mail servers on loopback, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"

"$root/tools/setup.sh"

# The tree follows .clang-format; a difference fails the run before anything is built.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror) || {
    echo "Formatting differs from .clang-format: run clang-format -i on the files named above." >&2
    exit 1
}

# The mail servers, plain and TLS ports, with a throw-away certificate
# authority that install and start make in the servers' state folder; the
# TLS tests find it and the ports through "mailserver.sh info".
mailserver="$root/tests/mailserver/mailserver.sh"
if [ -x "$mailserver" ]; then
    "$mailserver" install
    trap '"$mailserver" stop || true' EXIT
    "$mailserver" start
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIMLO_SANITIZE=ON -DVIMLO_STRICT=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
