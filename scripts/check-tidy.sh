#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of the
# runtime, the machine, the front ends and the tools; fails on any finding.
# JOBS sets how many files are checked at once (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
# It reads the compile commands of the release build (the one scripts/test.sh
# has just made, so CI builds nothing twice); BUILD_DIR names another.
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The generated sources (launcher bytes, fonts) must exist before they are read.
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target vex >/dev/null
log=$build/clang-tidy.log
# Only the sources of the tree's own folders, not the tests of the same names.
run-clang-tidy -p "$build" -j "${JOBS:-$(nproc)}" -quiet "^$PWD/(runtime|platform|host|tools)/" >"$log" 2>&1 || true
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E ': (warning|error):' | sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "check-tidy: $(echo "$findings" | wc -l) findings (the whole output is in $log)"
    exit 1
fi
echo "check-tidy: no findings in $(grep -cE "\"file\": \"$PWD/(runtime|platform|host|tools)/" "$build/compile_commands.json") files"
