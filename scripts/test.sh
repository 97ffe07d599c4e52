#!/usr/bin/env bash
# Installs what is missing, then builds Velmoro and its tests in two
# configurations and runs the whole suite through CTest in each:
#   build-test     Debug with AddressSanitizer and UndefinedBehaviorSanitizer
#   build-release  RelWithDebInfo, the configuration scripts/run.sh builds
# The release run goes on after a failed sanitizer run; the script fails if
# either build or either run failed. Arguments go to both ctest runs
# (for example -R tst_comform).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

failed=()
# run_suite NAME BUILD-DIR CMAKE-OPTION...
run_suite() {
    local name="$1" build="$2"
    shift 2
    echo "=== $name: $build ==="
    if ! cmake -S "$root" -B "$build" "$@" -DVELMORO_BUILD_BENCH=OFF "${launcher[@]}" \
        || ! cmake --build "$build" -j"$jobs"; then
        failed+=("$name (build)")
        return
    fi
    if ! (cd "$build" && ctest --output-on-failure -j"$jobs" "${ctest_arguments[@]}"); then
        failed+=("$name (tests)")
    fi
}

ctest_arguments=("$@")
run_suite "Debug, ASan/UBSan" "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DVELMORO_SANITIZE=ON
run_suite "RelWithDebInfo" "$root/build-release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORO_SANITIZE=OFF

if [ "${#failed[@]}" -gt 0 ]; then
    printf 'Failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "Both configurations passed."
