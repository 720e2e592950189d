#!/usr/bin/env bash
# Start-up timing of Soranote under Xvfb, as medians over RUNS starts (default 9):
#   splash    - from starting the program to its splash window ("Soranote") being mapped;
#   subject   - from starting the program to the subject window (" 科目選択") being mapped,
#               raw and past the splash's fixed 2000 ms;
#   VmRSS     - the program's resident memory when the subject window is mapped.
# The splash's timer is a precise Qt timer, so the figure past 2000 ms is what the program spends
# around the splash (opening the database, building the subject window), give or take a few ms.
# The windows are seen from outside the process by bench/startup_mapwatch.c, which starts the
# program and waits for X MapNotify events (compiled here with cc; needs Debian's libx11-dev).
# One warm-up start goes first so that the file cache and font caches are warm; it is
# shown in the table but left out of the medians.
#
# Run:  bench/startup_timing.sh [RUNS] [PROGRAM]
#       PROGRAM defaults to build/soranote; any complete program folder works, e.g.
#       bench/startup_timing.sh 9 build-bench/soranote   for a Release build made by
#       cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release &&
#       cmake --build build-bench -j2 --target soranote question_database
set -euo pipefail

splash_title='Soranote'
subject_title=' 科目選択'
splash_timer_ms=2000
timeout_ms=20000

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)

# The program's lock: a flock on soranote.lock in the folder that holds the database (the
# program's own folder for a build).
lock_file_for() {
    printf '%s/soranote.lock\n' "$(realpath "$1")"
}

# True when nobody holds the lock (a missing lock file is free too).
lock_is_free() {
    [[ ! -e $1 ]] || flock -n -x "$1" true
}

# Pids of processes running the given executable (seen through /proc/<pid>/exe).
processes_of() {
    local exe=$1 p
    for p in /proc/[0-9]*; do
        [[ $(readlink "$p/exe" 2>/dev/null) == "$exe" ]] && echo "${p#/proc/}"
    done
    return 0
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a";
        else if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2];
        else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

if [[ ${1:-} != --in-xvfb ]]; then
    runs=${1:-9}
    program=$(realpath "${2:-$repo/build/soranote}")
    [[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS] [PROGRAM]" >&2; exit 2; }
    [[ -x $program ]] || { echo "no program at $program (build it first)" >&2; exit 2; }
    for tool in xvfb-run cc flock; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
    done
    [[ -e /usr/include/X11/Xlib.h ]] || { echo "missing X11/Xlib.h: apt-get install libx11-dev" >&2; exit 2; }

    lock=$(lock_file_for "$(dirname "$program")")
    # A copy already running from that folder would make every start stop at its message box.
    lock_is_free "$lock" || { echo "Soranote is already running from $(dirname "$program") ($lock)" >&2; exit 1; }

    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cc -O2 -Wall -o "$work/startup_mapwatch" "$here/startup_mapwatch.c" -lX11
    # A private server per invocation; 24-bit depth as on a usual desktop.
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        bash "$0" --in-xvfb "$work" "$runs" "$program" "$lock"
    exit $?
fi

# From here on inside xvfb-run.
work=$2
runs=$3
program=$4
lock=$5
watch=$work/startup_mapwatch
# The program must reach this X server, whatever the calling shell had set for tests.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

calibration=$("$watch" calibrate 200)
# Other work on the machine shows in the times; the load average tells how much there was.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

table=$work/table
: >"$table"
sizes=''
for ((i = 0; i <= runs; i++)); do
    label=$i
    ((i == 0)) && label=warm-up
    # The program's own messages (Qt warnings) go to a log, shown only when a run fails.
    if ! line=$("$watch" run "$splash_title" "$subject_title" "$timeout_ms" "$program" 2>"$work/run.log"); then
        echo "run $label failed:" >&2
        cat "$work/run.log" >&2
        exit 1
    fi
    # After every run: nothing left running and the lock given back, so that the next start is
    # not refused.
    stray=$(processes_of "$program")
    [[ -z $stray ]] || { echo "stray processes after run $label: $stray" >&2; exit 1; }
    lock_is_free "$lock" || { echo "lock $lock still held after run $label" >&2; exit 1; }
    [[ $i -gt 0 || -e $lock ]] || echo "note: lock file $lock not found; lock checks may be moot" >&2

    # splash_ms= subject_ms= rss_kb= splash_size= subject_size=
    for field in $line; do declare "$field"; done
    sizes="splash $splash_size, subject window $subject_size"
    past=$(awk -v s="$subject_ms" -v t="$splash_timer_ms" 'BEGIN { printf "%.1f", s - t }')
    printf '%s %.1f %.1f %s %d\n' "$label" "$splash_ms" "$subject_ms" "$past" "$rss_kb" >>"$table"
done

column_median() { awk -v c="$1" '$1 != "warm-up" { print $c }' "$table" | median; }

echo "Soranote start-up under Xvfb (1280x1024x24), $runs runs + 1 warm-up"
echo "program:  $program"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$(dirname "$program")/CMakeCache.txt" 2>/dev/null || true)
[[ -f "$(dirname "$program")/CMakeCache.txt" ]] && echo "build:    CMAKE_BUILD_TYPE=${build_type:-(none)}"
echo "machine:  nproc=$(nproc), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1), kernel $(uname -r)"
echo "load avg: $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
echo "windows:  $sizes"
echo "detector: X MapNotify events; map round trip of a window of its own: $calibration"
echo
printf '%-8s %10s %12s %14s %11s\n' run 'splash ms' 'subject ms' 'past 2000 ms' 'VmRSS kB'
while read -r label splash subject past rss; do
    printf '%-8s %10s %12s %14s %11s\n' "$label" "$splash" "$subject" "$past" "$rss"
done <"$table"
printf '%-8s %10s %12s %14s %11s\n' median "$(column_median 2)" "$(column_median 3)" \
    "$(column_median 4)" "$(column_median 5 | cut -d. -f1)"
