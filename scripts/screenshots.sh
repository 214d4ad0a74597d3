#!/usr/bin/env bash
# Makes the screenshots of the user guide (docs/images/) with runvex's own
# --dump-screen-png, from the demo and a scripted run of it. Run after a build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs/images
"$build/vexasm" examples/demo.vas -o "$work/DEMO.EXE"
# The whole demo, answered by a key script.
"$build/runvex" --keys='Ada{Enter}7{Enter}' --dump-screen-png=docs/images/demo.png "$work/DEMO.EXE" >/dev/null
# The same run stopped where the script runs out: the program waits for the number.
"$build/runvex" --keys='Ada{Enter}' --dump-screen-png=docs/images/demo-waiting.png "$work/DEMO.EXE" \
    >/dev/null 2>&1 || true
echo "docs/images: $(ls docs/images | tr '\n' ' ')"
