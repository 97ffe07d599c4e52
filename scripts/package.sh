#!/usr/bin/env bash
# Installs what is missing, builds Velmoro for release and makes a Debian
# package of it with CPack; prints the package's path.
#   scripts/package.sh && sudo apt-get install ./build-package/velmoro_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORO_BUILD_TESTS=OFF -DVELMORO_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/velmoro_*.deb
