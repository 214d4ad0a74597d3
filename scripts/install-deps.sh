#!/usr/bin/env bash
# Installs what building and testing runvex needs on Debian 12.
# Safe to run again: packages already present are left alone.
set -euo pipefail

# Build: compiler, build system, unit-test framework.
BUILD_PACKAGES=(g++ cmake make git pkg-config libgtest-dev python3)
# Sound: the host's audio device through SDL2's audio part.
BUILD_PACKAGES+=(libsdl2-dev)
# Build: the display's ROM fonts (console-data) and stroked fonts (hershey-fonts-data)
# are turned into source at build time; libpng writes the PNG pictures of the display.
FONT_AND_PICTURE_PACKAGES=(console-data hershey-fonts-data libpng-dev)
# The Linux launcher in front of every application: a static build against musl.
BUILD_PACKAGES+=(musl-tools)
# The Debian package: dpkg-shlibdeps names its library dependencies, CPack
# asks file(1) which installed files are programs; gzip compresses the man
# pages it carries.
BUILD_PACKAGES+=(dpkg-dev file gzip)
# Build: SDL2 (above) opens the window front end's window too; the window tests
# close it through Xlib and ask the server which pointer it draws (XFixes)
# and how often it draws the window (Damage).
WINDOW_PACKAGES=(libx11-dev libxfixes-dev libxdamage-dev)
# Fuzzing: clang with libFuzzer.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The style check of changed lines (git clang-format) and clang-tidy.
FUZZ_PACKAGES+=(clang-format clang-tidy)
# Peers the tests compare with.
# socat: the far end of the serial ports (pty pairs, TCP peers); man and groff
# format the man pages in the test that checks them.
TEST_PACKAGES=(python3 imagemagick tmux socat man-db groff-base)
# Sound: sox makes the sound files the tests play and measures what was heard.
TEST_PACKAGES+=(sox)
# python3-pil: a second reader and writer of BMP files for the screen image tests.
TEST_PACKAGES+=(python3-pil)
# The window front end's tests: a display server of their own (xvfb), keys and
# the mouse sent to the window (xdotool), its picture taken (xwd, in x11-apps),
# the clipboard filled (xclip), a window manager to grant fullscreen (openbox),
# another keyboard layout set (setxkbmap in x11-xkb-utils), and the display
# looked into when a window test fails (xwininfo, xprop in x11-utils).
WINDOW_TEST_PACKAGES=(xvfb xdotool x11-apps x11-utils x11-xkb-utils xclip openbox)

want=("${BUILD_PACKAGES[@]}" "${FONT_AND_PICTURE_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}")
if [ "${1:-}" != "--build-only" ]; then
    want+=("${FUZZ_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOW_TEST_PACKAGES[@]}")
fi

missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps: these packages are missing: ${missing[*]}" >&2
        echo "install-deps: run this script as root (or install sudo) to install them" >&2
        exit 1
    fi
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
