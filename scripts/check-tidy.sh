#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of the
# runtime, the machine, the front ends and the tools; fails on any finding.
# JOBS sets how many files are checked at once (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVEX_TESTS=OFF >/dev/null
# The generated sources (launcher bytes, fonts) must exist before they are read.
cmake --build build-tidy -j"${JOBS:-$(nproc)}" --target vex >/dev/null
log=build-tidy/clang-tidy.log
run-clang-tidy -p build-tidy -j "${JOBS:-$(nproc)}" -quiet '/(runtime|platform|host|tools)/' >"$log" 2>&1 || true
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E ': (warning|error):' | sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "check-tidy: $(echo "$findings" | wc -l) findings (the whole output is in $log)"
    exit 1
fi
echo "check-tidy: no findings in $(grep -c '"file"' build-tidy/compile_commands.json) files"
