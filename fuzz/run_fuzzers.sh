#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a set time (seconds, default 600).
# Seeds come from the bundled bank; anything found is written to fuzz/findings/<target>/.
# Usage: fuzz/run_fuzzers.sh [seconds] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_markup fuzz_line_breaker fuzz_bank_parser fuzz_csv_reader)
build="$root/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
    corpus="$work/$target"
    mkdir -p "$corpus" "$root/fuzz/findings/$target"
    # Seeds: the bank's own files, and the regression inputs kept in the repository.
    case $target in
        fuzz_bank_parser) cp "$root"/bank/*.txt "$corpus"/ ;;
        fuzz_csv_reader) cp "$root"/fuzz/seeds/csv/*.csv "$corpus"/ ;;
        *) for f in "$root"/bank/*.txt; do head -c 4000 "$f" > "$corpus/$(basename "$f")"; done ;;
    esac
    if [ -d "$root/fuzz/regressions/$target" ]; then
        cp "$root/fuzz/regressions/$target"/* "$corpus"/ 2>/dev/null || true
    fi
    echo "== $target for ${seconds}s"
    status=0
    ASAN_OPTIONS=detect_leaks=0 "$build/$target" "$corpus" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$root/fuzz/findings/$target/" > "$work/$target.log" 2>&1 || status=$?
    grep -E "stat::number_of_executed_units|ERROR|SUMMARY|Test unit written" "$work/$target.log" || true
    if [ $status -ne 0 ]; then
        echo "$target: FAILED (status $status); the input is in fuzz/findings/$target/"
        failed=1
    fi
done
exit ${failed:-0}
