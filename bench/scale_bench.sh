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
    # The same on the bundled sample bank of the build folder, for the side-by-side figure.
    /usr/bin/time -f "sample bank, peak resident memory (time -v): %M KB, %e s" \
        "$build/bench/bench_scale" --choose-once="$build"
done
# The mock paper on the sample-sized and the 30,000-question subject (makes its own large bank).
"$build/bench/bench_paper" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
# Printing 1,000 questions with their answers, to a PDF file and through a CUPS queue (CPU time).
"$build/bench/bench_print" --benchmark_filter=1000 --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true
# Launch to splash, sample against large, under Xvfb.
"$(dirname "$0")/splash_scale.sh" "$((repetitions * 2 + 1))" "$build"

# Question exchange: peak memory of import and export, in the program's code path and on the
# command line, and the import's time against the same rows written set-based.
exchange=$work/exchange
"$build/bench/bench_exchange_scale" make "$exchange"
for _ in $(seq "$repetitions"); do
    for folder in bank_5x30000 csv_5x30000 csv_1000000; do
        cp "$exchange/pristine.dat" "$exchange/work.dat"
        "$build/bench/bench_exchange_scale" import "$exchange" "$exchange/$folder"
        cp "$exchange/pristine.dat" "$exchange/work.dat"
        format=bank; [[ $folder == csv* ]] && format=csv
        /usr/bin/time -f "soranote_bank import $folder: peak %M KB, %e s" \
            "$build/tools/bank_builder/soranote_bank" import --ini "$exchange/soranote.ini" --db "$exchange/work.dat" \
            --format "$format" --replace --yes "$exchange/$folder" > /dev/null
    done
    # Exports of the database holding 5 × 30,000 questions with figures.
    cp "$exchange/pristine.dat" "$exchange/work.dat"
    "$build/bench/bench_exchange_scale" import "$exchange" "$exchange/bank_5x30000" > /dev/null
    for format in bank csv; do
        rm -rf "$exchange/out"
        "$build/bench/bench_exchange_scale" export "$exchange" "$exchange/out" "$format"
        rm -rf "$exchange/out"
        /usr/bin/time -f "soranote_bank export $format: peak %M KB, %e s" \
            "$build/tools/bank_builder/soranote_bank" export --ini "$exchange/soranote.ini" --db "$exchange/work.dat" \
            --format "$format" "$exchange/out" > /dev/null
    done
done
"$build/bench/bench_exchange_scale" speed "$exchange" "$repetitions"
