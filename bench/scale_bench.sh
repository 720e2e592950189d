#!/usr/bin/env bash
# The large-bank benchmarks: makes a 5 × 30,000 question bank with 150 figures in a temporary
# folder, runs bench_scale on it and measures the peak memory of choosing a subject.
#
#   bench/scale_bench.sh [build folder] [repetitions]
set -euo pipefail
build=${1:-build}
repetitions=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/soranote.ini" "$work/soranote.ini"
"$build/tools/bank_generator/soranote_synthetic_bank" --ini "$work/soranote.ini" --out "$work/kesp2010.dat"
ls -l "$work/kesp2010.dat"
"$build/bench/bench_scale" --bank-dir="$work" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true
for _ in $(seq "$repetitions"); do
    /usr/bin/time -f "peak resident memory (time -v): %M KB, %e s" \
        "$build/bench/bench_scale" --choose-once="$work"
done
# The mock paper on the sample-sized and the 30,000-question subject (makes its own large bank).
"$build/bench/bench_paper" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
# Launch to splash, sample against large, under Xvfb.
"$(dirname "$0")/splash_scale.sh" "$((repetitions * 2 + 1))" "$build"
