#!/usr/bin/env bash
# Builds the benchmarks without sanitizers and runs them all.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORO_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
for bench in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort); do
    echo "== $(basename "$bench")"
    if [ "$(basename "$bench")" = bench_appcpu ]; then
        "$bench" 2>/dev/null   # the application's own log output stays part of the cost
    else
        "$bench"
    fi
done
