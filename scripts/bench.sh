#!/usr/bin/env bash
# Builds the benchmarks and runs them (all, or the ones named).
#
#   scripts/bench.sh [--soak-seconds N] [--sanitize] [bench_name...]
#
#   --soak-seconds N  length of bench_soak24g's run (default 300, five minutes)
#   --sanitize        build with AddressSanitizer and UndefinedBehaviorSanitizer
#                     (Debug, in build-bench-sanitize) instead of Release: CPU
#                     figures then mean nothing, findings end the run
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
soak_seconds=300
sanitize=OFF
selected=()
while [ $# -gt 0 ]; do
    case "$1" in
        --soak-seconds) soak_seconds="$2"; shift 2 ;;
        --sanitize) sanitize=ON; shift ;;
        -h|--help) sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) selected+=("$1"); shift ;;
    esac
done

if [ "$sanitize" = ON ]; then
    build="$root/build-bench-sanitize"
    build_type=Debug
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
    build="$root/build-bench"
    build_type=Release
fi
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DVELMORO_SANITIZE="$sanitize" \
    -DVELMORO_BUILD_TESTS=OFF -DVELMORO_BUILD_BENCH=ON
if [ "${#selected[@]}" -gt 0 ]; then
    cmake --build "$build" -j"$(nproc)" --target "${selected[@]}"
else
    cmake --build "$build" -j"$(nproc)"
fi
export QT_QPA_PLATFORM=offscreen
status=0
for bench in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort); do
    name="$(basename "$bench")"
    if [ "${#selected[@]}" -gt 0 ] && [[ ! " ${selected[*]} " =~ " $name " ]]; then
        continue
    fi
    echo "== $name"
    case "$name" in
        # The application's own log output stays part of the cost.
        bench_appcpu) "$bench" 2>/dev/null || status=1 ;;
        bench_soak24g) "$bench" --seconds "$soak_seconds" || status=1 ;;
        # Split frames at 1,000 heights/s, then the load of 32 radars at 100 Hz
        # (about 3,200 heights/s) on the ten radars the page serves at once,
        # then the delay of a lone frame.
        bench_tcpserver) { "$bench" && "$bench" --rate 320 --whole && "$bench" --lone; } || status=1 ;;
        *) "$bench" || status=1 ;;
    esac
done
exit "$status"
