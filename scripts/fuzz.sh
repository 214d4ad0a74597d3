#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60)
# over its corpus in fuzz/corpus/<target>; a crash, sanitizer report or hang fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVEX_FUZZ=ON -DVEX_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="fuzz/corpus/$name"
    mkdir -p "$corpus"
    work=$(mktemp -d)
    echo "-- $name for ${seconds}s"
    (cd "$work" && "$OLDPWD/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$OLDPWD/$corpus" 2>&1 | tail -n 15)
    rm -rf "$work"
done
