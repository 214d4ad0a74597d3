#!/usr/bin/env bash
# Sets up runvex and runs the bundled demo program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --build-only
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target runvex vexasm
build/vexasm examples/demo.vas -o build/DEMO.EXE
exec build/runvex "$@" build/DEMO.EXE
