#!/usr/bin/env bash
# Launch to splash on screen, the sample bank against the large one (5 × 30,000 questions with
# figures, made by soranote_synthetic_bank), under Xvfb: RUNS starts of each, interleaved, after
# one warm-up start of each; prints both medians, the ratio, and the time to the subject window
# past the splash's 2000 ms for each. Both program folders are throw-away copies of the build's
# program (portable layout) in a temporary folder.
#
# Run:  bench/splash_scale.sh [RUNS] [BUILD]     (defaults: 9, build)
set -euo pipefail

splash_title='Soranote'
subject_title=' 科目選択'
timeout_ms=60000

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a";
        else if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2];
        else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

if [[ ${1:-} != --in-xvfb ]]; then
    runs=${1:-9}
    build=$(realpath "${2:-$repo/build}")
    [[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS] [BUILD]" >&2; exit 2; }
    [[ -x $build/soranote ]] || { echo "no program at $build/soranote (build it first)" >&2; exit 2; }
    for tool in xvfb-run cc; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cc -O2 -Wall -o "$work/startup_mapwatch" "$here/startup_mapwatch.c" -lX11
    for bank in sample large; do
        mkdir "$work/$bank"
        cp "$build/soranote" "$build/soranote.ini" "$work/$bank/"
    done
    cp "$build/kesp2010.dat" "$work/sample/"
    "$build/tools/bank_generator/soranote_synthetic_bank" --ini "$work/large/soranote.ini" \
        --out "$work/large/kesp2010.dat" >/dev/null
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" --in-xvfb "$work" "$runs"
    exit $?
fi

work=$2
runs=$3
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
: >"$work/table"
for ((i = 0; i <= runs; i++)); do
    for bank in sample large; do
        if ! line=$("$work/startup_mapwatch" run "$splash_title" "$subject_title" "$timeout_ms" \
            "$work/$bank/soranote" 2>"$work/run.log"); then
            echo "run $i ($bank) failed:" >&2
            cat "$work/run.log" >&2
            exit 1
        fi
        for field in $line; do declare "$field"; done
        ((i == 0)) || echo "$bank $splash_ms $subject_ms" >>"$work/table"
    done
done

column() { awk -v b="$1" -v c="$2" '$1 == b { print $c }' "$work/table" | median; }
splash_sample=$(column sample 2)
splash_large=$(column large 2)
echo "launch to splash on screen, Xvfb, $runs interleaved runs each after one warm-up (medians)"
echo "sizes:  sample $(du -h "$work/sample/kesp2010.dat" | cut -f1), large $(du -h "$work/large/kesp2010.dat" | cut -f1)"
echo "load:   $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %12s %22s\n' bank 'splash ms' 'subject past 2000 ms'
for bank in sample large; do
    printf '%-8s %12s %22s\n' "$bank" "$(column "$bank" 2)" \
        "$(awk -v b="$bank" '$1 == b { printf "%.1f\n", $3 - 2000 }' "$work/table" | median)"
done
awk -v s="$splash_sample" -v l="$splash_large" 'BEGIN { printf "ratio large / sample (splash): %.2f\n", l / s }'
