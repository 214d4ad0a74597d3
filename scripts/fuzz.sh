#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes each one.
#
#   scripts/fuzz.sh [SECONDS]                 every target for SECONDS (default 60), one process
#   scripts/fuzz.sh --workers N [SECONDS]     a campaign: N processes per target (libFuzzer's fork mode)
#   scripts/fuzz.sh --target NAME ...         only the named targets (fuzz_runtime, ...); may repeat
#   scripts/fuzz.sh --merge ...               afterwards, fold the inputs that add coverage into
#                                             the committed corpus fuzz/corpus/<target>
#
# The committed corpus is only read; new inputs go to build-fuzz/corpus/<target>, so a run
# leaves the source tree as it was unless --merge is given. A crash, sanitizer report, leak
# or hang fails the run and leaves its input in build-fuzz/artifacts/. Every run appends a
# line per target to build-fuzz/campaign.log: date, target, workers, seconds, CPU-seconds,
# executions, new inputs, result.
set -euo pipefail
cd "$(dirname "$0")/.."

workers=1
merge=0
seconds=60
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --workers) workers=$2; shift 2 ;;
        --workers=*) workers=${1#*=}; shift ;;
        --target) targets+=("$2"); shift 2 ;;
        --target=*) targets+=("${1#*=}"); shift ;;
        --merge) merge=1; shift ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        [0-9]*) seconds=$1; shift ;;
        *) echo "fuzz.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
    esac
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DVEX_FUZZ=ON -DVEX_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

root=$PWD
mkdir -p build-fuzz/artifacts build-fuzz/corpus
if [ ${#targets[@]} -eq 0 ]; then
    for target in build-fuzz/fuzz/fuzz_*; do
        [ -x "$target" ] && targets+=("$(basename "$target")")
    done
fi

status=0
for name in "${targets[@]}"; do
    binary="$root/build-fuzz/fuzz/$name"
    [ -x "$binary" ] || { echo "fuzz.sh: no target $name" >&2; exit 2; }
    seeds="$root/fuzz/corpus/$name"
    scratch="$root/build-fuzz/corpus/$name"
    mkdir -p "$seeds" "$scratch"
    log="$root/build-fuzz/$name.log"
    # A second run of the same target would cut the first one's log and
    # both would count from the mix; one run with more workers does the job.
    exec {lock}>"$root/build-fuzz/$name.lock"
    if ! flock -n "$lock"; then
        echo "fuzz.sh: $name is being fuzzed by another run in this tree (give one run more --workers)" >&2
        exit 2
    fi
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$root/build-fuzz/artifacts/")
    # Fork mode would go on past a hang or running out of memory, and the
    # run would pass; like a crash, they end it.
    [ "$workers" -gt 1 ] && options+=(-fork="$workers" -ignore_timeouts=0 -ignore_ooms=0)
    echo "-- $name: $workers worker(s) for ${seconds}s"
    result=ok
    # The time builtin reports the CPU used by the fuzzer and every worker it forked.
    if ! { TIMEFORMAT='%U %S'; time "$binary" "${options[@]}" "$scratch" "$seeds" >"$log" 2>&1; } 2>"$log.cpu"; then
        result=failed
        echo "!! $name failed; the input is in build-fuzz/artifacts/"
        tail -n 80 "$log"
        status=1
    fi
    cpu=$(awk '{printf "%.0f", $1+$2}' "$log.cpu")
    # Fork mode prints running totals as "#N ... exec/s"; a single process prints final stats.
    # -a: a log holding a byte grep takes for binary would otherwise give no count.
    execs=$({ grep -aoE 'stat::number_of_executed_units: [0-9]+' "$log" || true; } | awk '{s+=$2} END{print s+0}')
    [ "$execs" -eq 0 ] && execs=$({ grep -aoE '^#[0-9]+' "$log" || echo 0; } | tail -n 1 | tr -d '#')
    added=$(find "$scratch" -type f | wc -l)
    echo "   cpu ${cpu}s, ${execs:-0} executions, $added inputs beyond the committed corpus, $result"
    printf '%s %s workers=%s seconds=%s cpu=%s execs=%s new=%s %s\n' "$(date -u +%FT%TZ)" "$name" \
        "$workers" "$seconds" "$cpu" "${execs:-0}" "$added" "$result" >>"$root/build-fuzz/campaign.log"
    if [ "$merge" = 1 ]; then
        merged="$root/build-fuzz/merged-$name"
        rm -rf "$merged" && mkdir -p "$merged"
        "$binary" -merge=1 -timeout=10 -rss_limit_mb=2048 "$merged" "$seeds" "$scratch" >"$log.merge" 2>&1
        rm -rf "$seeds" && mv "$merged" "$seeds"
        echo "   corpus fuzz/corpus/$name: $(find "$seeds" -type f | wc -l) inputs after merging"
    fi
    exec {lock}>&-
done
exit $status
