#!/usr/bin/env bash
# Checks that C and C++ lines follow .clang-format.
#   scripts/check-format.sh [BASE]   the lines changed since BASE (default: the
#                                     merge base with main; on main itself, the
#                                     last change that landed)
#   scripts/check-format.sh --all    every file of the tree, as a count
#   scripts/check-format.sh --apply-all   formats the whole tree in place
# Older code keeps its layout until it is reformatted in one commit of its
# own, so changed lines are what CI holds to the style.
set -euo pipefail
cd "$(dirname "$0")/.."
sources() { git ls-files '*.c' '*.cpp' '*.h'; }

case "${1:-}" in
--all)
    unformatted=0
    while IFS= read -r f; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || { echo "$f"; unformatted=$((unformatted + 1)); }
    done < <(sources)
    echo "$unformatted files differ from .clang-format"
    [ "$unformatted" -eq 0 ]
    exit ;;
--apply-all)
    sources | xargs clang-format -i
    exit ;;
esac

if ! git rev-parse -q --verify HEAD >/dev/null 2>&1; then
    echo "check-format: not a git checkout; nothing to compare with"
    exit 0
fi
base=${1:-}
if [ -z "$base" ]; then
    head=$(git rev-parse HEAD)
    if git rev-parse -q --verify main >/dev/null && [ "$(git merge-base HEAD main)" != "$head" ]; then
        base=$(git merge-base HEAD main)
    elif git rev-parse -q --verify HEAD^1 >/dev/null; then
        base=HEAD^1
    else
        echo "check-format: a single commit; nothing to compare with"
        exit 0
    fi
fi
diff=$(git clang-format --diff "$base" HEAD -- '*.c' '*.cpp' '*.h' 2>&1 || true)
case "$diff" in
"" | "no modified files to format" | "clang-format did not modify any files")
    echo "check-format: the lines changed since $(git rev-parse --short "$base") follow .clang-format"
    ;;
*)
    echo "$diff"
    echo "check-format: the lines above differ from .clang-format (git clang-format $base formats them)"
    exit 1
    ;;
esac
