#!/usr/bin/env bash
# Installs what is missing, builds Velmoro and starts it.
#   scripts/run.sh          start Velmoro
#   scripts/run.sh --demo   also start the radar simulator on a pseudo-terminal
#                           (a 500M 24G radar) and print the port to open
#   scripts/run.sh 1        any other arguments go to Velmoro ("1" writes ./debug.txt)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORO_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)"

demo=0
if [ "${1:-}" = "--demo" ]; then demo=1; shift; fi
if [ "$demo" -eq 1 ]; then
    simlog="$(mktemp)"
    "$build/tools/radarsim/velmoro-radarsim" --family 24G --output KLV --profile sine >"$simlog" 2>&1 &
    sim=$!
    trap 'kill $sim 2>/dev/null || true' EXIT
    for _ in $(seq 50); do grep -q '^ENDPOINT' "$simlog" && break; sleep 0.1; done
    echo "Radar simulator: $(grep '^ENDPOINT' "$simlog" || echo 'did not start, see' "$simlog")"
    echo "In Velmoro choose 设备型号 > 500M 24G and 连接方式 > UART, type that device path into 串口号, choose 115200 as 波特率 and press 连接."
fi
cd "$root"
"$build/app/velmoro" "$@"
