#!/usr/bin/env bash
# Installs the peer interpreters the benchmark compares with (Debian
# packages), then runs bench/run.py with the given options.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# command -> package
declare -A peers=([lua5.4]=lua5.4 [yabasic]=yabasic [brandy]=brandy [g++]=g++ [cmake]=cmake)
missing=()
for cmd in "${!peers[@]}"; do
    command -v "$cmd" >/dev/null 2>&1 || missing+=("${peers[$cmd]}")
done
# The Python peer is Debian's, whatever python3 comes first on the PATH.
[ -x /usr/bin/python3 ] || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    echo "installing ${missing[*]}" >&2
    $SUDO apt-get update -q >&2
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi
exec python3 "$here/run.py" "$@"
