#!/usr/bin/env bash
# Instructions runvex executes on each benchmark workload (callgrind totals),
# one line per workload: the figure that does not move between runs.
#
#   bench/count.sh             # W0 to W7
#   bench/count.sh w1 w6       # some workloads
#   bench/count.sh --general-path w1   # runvex options go before the workloads
#
# Uses the Release build in build-bench, like profile.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(realpath -m "${VEX_BENCH_BUILD:-$root/build-bench}")"

command -v valgrind >/dev/null 2>&1 || {
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -q --no-install-recommends valgrind >&2
}
if [ ! -x "$build/runvex" ] || [ ! -x "$build/vexasm" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j4 --target runvex vexasm >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
options=()
while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do options+=("$1"); shift; done
[ $# -gt 0 ] || set -- w0 w1 w2 w3 w4 w5 w6 w7
for w in "$@"; do
    w="${w,,}"
    "$build/vexasm" "$here/programs/$w.vas" -o "$work/$w.exe"
    [ -f "$here/programs/$w.txt" ] && cp "$here/programs/$w.txt" "$work/"
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/$w.out" \
        "$build/runvex" --frontend=headless ${options[@]+"${options[@]}"} "$work/$w.exe" </dev/null >/dev/null 2>"$work/$w.log")
    # awk reads to the end: leaving early would end callgrind_annotate by a
    # broken pipe, which pipefail takes for a failure.
    total=$(callgrind_annotate "$work/$w.out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
    printf '%s %s\n' "$w" "$total"
done
