#!/usr/bin/env bash
# Installs what building and testing runvex needs on Debian 12.
# Safe to run again: packages already present are left alone.
set -euo pipefail

# Build: compiler, build system, unit-test framework.
BUILD_PACKAGES=(g++ cmake make git pkg-config libgtest-dev python3)
# Build: the display's ROM fonts (console-data) and stroked fonts (hershey-fonts-data)
# are turned into source at build time; libpng writes the PNG pictures of the display.
FONT_AND_PICTURE_PACKAGES=(console-data hershey-fonts-data libpng-dev)
# Build: SDL2 opens the window front end's window; the window tests close it through Xlib.
WINDOW_PACKAGES=(libsdl2-dev libx11-dev)
# Fuzzing: clang with libFuzzer.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Peers the tests compare with.
TEST_PACKAGES=(python3 imagemagick tmux)
# The window front end's tests: a display server of their own (xvfb), keys and
# the mouse sent to the window (xdotool), its picture taken (xwd, in x11-apps),
# the clipboard filled (xclip), a window manager to grant fullscreen (openbox).
WINDOW_TEST_PACKAGES=(xvfb xdotool x11-apps xclip openbox)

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
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
