#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60)
# over its corpus in fuzz/corpus/<target>; a crash, sanitizer report or hang fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVEX_FUZZ=ON -DVEX_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
root=$PWD
mkdir -p build-fuzz/artifacts
status=0
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$root/fuzz/corpus/$name"
    mkdir -p "$corpus"
    log="$root/build-fuzz/$name.log"
    echo "-- $name for ${seconds}s"
    if "$root/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/artifacts/" "$corpus" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
    else
        echo "!! $name failed; the input is in build-fuzz/artifacts/"
        tail -n 80 "$log"
        status=1
    fi
done
exit $status
