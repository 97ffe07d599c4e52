#!/usr/bin/env bash
# Installs what is missing, builds Velmoro and its tests with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs the whole suite through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-test"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVELMORO_SANITIZE=ON -DVELMORO_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
