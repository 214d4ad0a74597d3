#!/usr/bin/env bash
# Profiles runvex on the benchmark workloads with callgrind and prints the
# top entries of each: the instructions executed in each function itself
# (self cost), in the order callgrind_annotate gives them.
#
#   bench/profile.sh            # W1 and W6
#   bench/profile.sh w3 w4      # other workloads
#   VEX_PROFILE_TOP=30 bench/profile.sh
#
# Uses the Release build in build-bench (bench/run.py makes it); the symbols
# are those of the unstripped binary, so inlined helpers count in their caller.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(realpath -m "${VEX_BENCH_BUILD:-$root/build-bench}")"
top="${VEX_PROFILE_TOP:-15}"

command -v valgrind >/dev/null 2>&1 || {
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -q --no-install-recommends valgrind >&2
}
if [ ! -x "$build/runvex" ] || [ ! -x "$build/vexasm" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j4 --target runvex vexasm >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- w1 w6
for w in "$@"; do
    w="${w,,}"
    "$build/vexasm" "$here/programs/$w.vas" -o "$work/$w.exe"
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/$w.out" \
        "$build/runvex" --frontend=headless "$work/$w.exe" </dev/null >/dev/null 2>"$work/$w.log")
    echo "== $w: top $top functions by own instructions"
    callgrind_annotate --threshold=100 "$work/$w.out" 2>/dev/null | awk -v top="$top" '
        /^-+$/ { next }
        /PROGRAM TOTALS/ { print; next }
        /file:function/ { listing = 1; next }
        listing && NF && n < top { n++; print }' |
        sed -E -e 's#\?\?\?:##' -e 's# \[[^]]*\]$##' -e 's#std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >#std::string#g'
    echo
done
