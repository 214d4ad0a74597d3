#!/usr/bin/env bash
# Long runs, not part of the normal test run: a mixed program for 10^9
# statements (strings, arrays, calls, screen output, files), 10^6 channel opens
# and closes, 10^6 trapped runtime errors. Samples the resident memory of each
# run every second and fails when it grows after the first second by more than
# SOAK_RSS_SLACK_KB (default 512), when a program reports a leak of its free
# memory, or when a count comes out wrong.
#
#   scripts/soak.sh [STATEMENTS]     (default 1000000000)
set -euo pipefail
cd "$(dirname "$0")/.."
statements=${1:-1000000000}
slack_kb=${SOAK_RSS_SLACK_KB:-512}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target runvex vexasm >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Runs build/runvex with the given arguments in $work, sampling VmRSS each second.
# Leaves the exit status in $run_status, the last screen in $work/screen, the figures in $figures.
soak_run() {
    local start end pid rss first="" peak=0 last=0 seconds=0
    start=$(date +%s.%N)
    (cd "$work" && exec "$OLDPWD/build/runvex" --frontend=headless --mirror=off --dump-screen="$work/screen" "$@" </dev/null >"$work/out" 2>"$work/err") &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        sleep 1
        rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$rss" ] || continue
        seconds=$((seconds + 1))
        [ -z "$first" ] && first=$rss
        [ "$rss" -gt "$peak" ] && peak=$rss
        last=$rss
    done
    run_status=0
    wait "$pid" || run_status=$?
    end=$(date +%s.%N)
    figures=$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.1f s", e - s}')
    figures="$figures; resident memory after 1 s ${first:-?} KB, peak ${peak} KB, at the end ${last} KB"
    if [ -n "$first" ] && [ "$peak" -gt $((first + slack_kb)) ]; then
        figures="$figures: GREW"
        status=1
    fi
}

for program in mixed channels errors; do
    build/vexasm "tests/programs/soak/$program.vas" -o "$work/$program.exe"
done

echo "== mixed program, $statements statements"
soak_run --max-statements="$statements" mixed.exe
echo "   $figures"
[ "$run_status" -eq 124 ] || { echo "!! ended with status $run_status before the budget: $(cat "$work/err")"; status=1; }
[ ! -e "$work/LEAK.TXT" ] || { echo "!! free memory changed after a string churn in round $(cat "$work/LEAK.TXT")"; status=1; }

echo "== 1000000 channel opens and closes"
soak_run channels.exe
echo "   $figures"
read -r -d '' -a numbers < <(tr -s ' \r\n' '\n' <"$work/screen" | grep -E '^-?[0-9]+$'; printf '\0') || true
[ "$run_status" -eq 0 ] && [ "${numbers[0]:-}" = "${numbers[1]:-x}" ] ||
    { echo "!! status $run_status, free memory ${numbers[*]:-?}: $(cat "$work/err")"; status=1; }

echo "== 1000000 trapped runtime errors"
soak_run errors.exe
echo "   $figures"
read -r -d '' -a numbers < <(tr -s ' \r\n' '\n' <"$work/screen" | grep -E '^-?[0-9]+$'; printf '\0') || true
# Each of the 250000 rounds traps 1004, 1002, 1005 and 1000.
[ "$run_status" -eq 0 ] && [ "${numbers[0]:-}" = 1002750000 ] && [ "${numbers[1]:-}" = "${numbers[2]:-x}" ] ||
    { echo "!! status $run_status, codes summed and free memory: ${numbers[*]:-?}: $(cat "$work/err")"; status=1; }

exit $status
