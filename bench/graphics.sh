#!/usr/bin/env bash
# The graphics workloads: runvex against a C++ loop over the same graphics
# library (the limit). Each runs --runs times (default 3); the median wall
# time of each and the ratio are printed, and runvex's last screen must equal
# the limit's pixel for pixel (ImageMagick compares the two pictures).
#
#   bench/graphics.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3
[ "${1:-}" = "--runs" ] && runs=$2
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target runvex vexasm vex >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I. bench/graphics/limit.cpp "$build/libvex.a" -lpng -o "$work/limit"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-4s %-76s %9s %9s %6s\n' "" "workload" "runvex s" "limit s" "ratio"
status=0
for w in g1 g2 g3; do
    "$build/vexasm" "bench/graphics/$w.vas" -o "$work/$w.exe"
    desc=$(head -1 "bench/graphics/$w.vas" | sed 's/^; [A-Z0-9]*: //')
    ours=() theirs=()
    for ((r = 0; r < runs; r++)); do
        start=$(date +%s.%N)
        "$build/runvex" --frontend=headless --mirror=off --dump-screen-png="$work/$w-runvex.png" "$work/$w.exe" </dev/null
        end=$(date +%s.%N)
        ours+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
        theirs+=("$("$work/limit" "$w" "$work/$w-limit.png")")
    done
    a=$(printf '%s\n' "${ours[@]}" | median)
    b=$(printf '%s\n' "${theirs[@]}" | median)
    diff=$(compare -metric AE "$work/$w-runvex.png" "$work/$w-limit.png" null: 2>&1 || true)
    [ "$diff" = "0" ] || { echo "!! $w: the screens differ in $diff pixels"; status=1; }
    printf '%-4s %-76s %9.3f %9.3f %6.2f\n' "$w" "$desc" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
done
exit $status
