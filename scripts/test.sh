#!/usr/bin/env bash
# Sets up and runs every test: a release build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-deps.sh

if [ "${VEX_SKIP_FORMAT:-0}" != "1" ]; then
    echo "== the style of changed lines"
    scripts/check-format.sh
fi

echo "== release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVEX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
LSAN_OPTIONS=suppressions=$PWD/tests/lsan_suppressions.txt ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

if [ "${VEX_SKIP_TIDY:-0}" != "1" ]; then
    echo "== clang-tidy"
    scripts/check-tidy.sh
fi

if [ "${VEX_SKIP_FUZZ:-0}" != "1" ]; then
    echo "== fuzzing"
    scripts/fuzz.sh "${VEX_FUZZ_SECONDS:-10}"
fi
