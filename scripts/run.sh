#!/usr/bin/env bash
# Installs what is missing, builds Velmoro and starts it.
#   scripts/run.sh          start Velmoro
#   scripts/run.sh --demo   also start the radar simulator on a pseudo-terminal
#                           (a 500M 24G radar) and connect Velmoro to it: the
#                           radar comes online, its settings are read and the
#                           height window plots its heights
#   scripts/run.sh 1        any other arguments go to Velmoro ("1" writes ./debug.txt)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORO_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)"

demo=0
if [ "${1:-}" = "--demo" ]; then demo=1; shift; fi
cd "$root"
if [ "$demo" -eq 0 ]; then
    exec "$build/app/velmoro" "$@"
fi

simlog="$(mktemp)"
"$build/tools/radarsim/velmoro-radarsim" --family 24G --output KLV --profile sine >"$simlog" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$simlog"' EXIT
for _ in $(seq 50); do grep -q '^ENDPOINT pty ' "$simlog" && break; sleep 0.1; done
port="$(sed -n 's/^ENDPOINT pty //p' "$simlog" | head -n 1)"
if [ -z "$port" ]; then
    echo "The radar simulator did not start:" >&2
    cat "$simlog" >&2
    exit 1
fi
echo "Radar simulator on $port"
"$build/app/velmoro" "$@" --model "500M 24G" --serial "$port" --baud 115200 --plot
