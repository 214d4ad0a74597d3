#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 root made with
# debootstrap, with apt resolving its Depends from the mirror, and starts an
# application there: the demo through its own launcher, headless and on a
# terminal, and a tone through SDL's audio. Needs root's rights and a
# reachable Debian mirror (it installs debootstrap when missing), so CI's
# package test (tests/package) uses an empty dpkg root instead.
#   scripts/check-package-fresh.sh [BUILD] [MIRROR]   (MIRROR: debootstrap's own default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mirror=(${2:+"$2"})

[ "$(id -u)" -eq 0 ] || { echo "check-package-fresh: needs root's rights (debootstrap, chroot)" >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >/dev/null ||
        { echo "check-package-fresh: debootstrap is missing and apt-get could not install it" >&2; exit 1; }
fi

cmake --build "$build" --target package >/dev/null
debs=("$build"/runvex_*.deb)
[ -f "${debs[0]}" ] || { echo "check-package-fresh: no package in $build" >&2; exit 1; }

root=$(mktemp -d)
# mktemp's folder is root's alone; as the new system's / it must be open to
# all, or apt's download user cannot reach its own cache.
chmod 755 "$root"
cleanup() {
    for m in dev/pts dev proc; do umount "$root/$m" 2>/dev/null || true; done
    rm -rf --one-file-system "$root" "$root.log"
}
trap cleanup EXIT

echo "== a fresh Debian 12 root"
debootstrap --variant=minbase bookworm "$root" "${mirror[@]}" >"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
mount -t proc proc "$root/proc"
# The terminal run needs pseudo-terminals.
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "${debs[0]}" "$root/tmp/runvex.deb"

in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=xterm bash -c "$1"; }

echo "== the package, with what it depends on"
in_root 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /tmp/runvex.deb >/dev/null'
in_root 'dpkg -s runvex | grep -E "^(Status|Depends)"'

echo "== the demo, assembled by the installed vexasm from the installed example"
in_root 'vexasm /usr/share/doc/runvex/examples/demo.vas -o /tmp/DEMO.EXE && runvex --info /tmp/DEMO.EXE'

echo "== the demo, headless, started by its launcher"
out=$(in_root 'cd /tmp && printf "Ada\n3\n" | ./DEMO.EXE')
grep -q "Hello, Ada!" <<<"$out" || { echo "$out"; echo "check-package-fresh: the demo did not run headless" >&2; exit 1; }

echo "== the demo on a terminal"
in_root 'cd /tmp && (sleep 2; printf "Ada\r"; sleep 1; printf "3\r"; sleep 1) |
    timeout 30 script -qfec ./DEMO.EXE /tmp/typescript >/dev/null'
in_root 'grep -aq "Hello, Ada" /tmp/typescript' ||
    { echo "check-package-fresh: the demo did not run on a terminal" >&2; exit 1; }

# libpng is opened only when a run writes a picture of the screen, so only
# such a run shows that the package's Depends bring it.
echo "== a picture of the demo's screen, through libpng"
in_root 'cd /tmp && printf "Ada\n3\n" | runvex --frontend=headless --dump-screen-png=/tmp/screen.png /tmp/DEMO.EXE >/dev/null'
in_root '[ "$(head -c 4 /tmp/screen.png | tail -c 3)" = PNG ]' ||
    { echo "check-package-fresh: the screen's picture was not written" >&2; exit 1; }

# SDL is opened only when a run wants sound or a window, so only such a run
# shows that the package's Depends bring the library under the name the
# runtime opens. SDL's disk driver stands in for a sound card.
echo "== a tone on the host's audio device, through SDL's disk driver"
in_root 'printf "    tone #440, #9\n    end\n" >/tmp/tone.vas && vexasm /tmp/tone.vas -o /tmp/TONE.EXE &&
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/device.raw runvex --frontend=headless --mirror=off --audio=sdl \
        /tmp/TONE.EXE </dev/null 2>/tmp/tone.err || { cat /tmp/tone.err; exit 1; }'
in_root '[ -n "$(tr -d "\0" </tmp/device.raw | head -c 1)" ]' ||
    { echo "check-package-fresh: the tone did not reach SDL's audio device" >&2; exit 1; }

echo "check-package-fresh: installed and ran in a fresh Debian 12 root"
