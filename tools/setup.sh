#!/usr/bin/env bash
# Installs what Orvane needs from Debian, builds it, then starts it ("run") or runs every test ("test").
# Safe to run again: it installs only what is missing and rebuilds only what changed.
set -euo pipefail

usage() { echo "usage: tools/setup.sh run|test" >&2; exit 2; }
[ $# -eq 1 ] || usage
mode=$1
case "$mode" in run|test) ;; *) usage ;; esac

cd "$(dirname "$0")/.."

packages=(
    cmake g++ make pkg-config python3
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libgl-dev libxkbcommon-dev libssl-dev
    qt6-qpa-plugins fonts-liberation fontconfig
    # for the tests: a real X server driven by real input, two window managers, monitors, screenshots, and the
    # Windows cross-compiler; a Wayland compositor with XWayland, and the selection read from the command line
    xvfb xauth xdotool x11-utils icewm openbox x11-xserver-utils imagemagick g++-mingw-w64-x86-64 weston xwayland
    xclip
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=${ORVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

if [ "$mode" = run ]; then
    exec "$build/bin/orvane"
fi
ctest --test-dir "$build" --output-on-failure --timeout 600
