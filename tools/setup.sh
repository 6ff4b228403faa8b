#!/usr/bin/env bash
# Installs what Orvane needs from Debian, builds it, then starts it ("run"), runs every test ("test") or writes
# the Debian package build/orvane_<version>_<arch>.deb from a Release build ("package").
# Safe to run again: it installs only what is missing and rebuilds only what changed.
set -euo pipefail

usage() { echo "usage: tools/setup.sh run|test|package" >&2; exit 2; }
[ $# -eq 1 ] || usage
mode=$1
case "$mode" in run|test|package) ;; *) usage ;; esac

cd "$(dirname "$0")/.."

# One package a line, so lists changed on two branches merge cleanly. libwayland and the protocol files build
# the lock of a Wayland session, which locks through the compositor.
build_packages=(
    cmake
    g++
    make
    pkg-config
    qt6-base-dev
    qt6-base-dev-tools
    qt6-webengine-dev
    libgl-dev
    libxkbcommon-dev
    libwayland-dev
    wayland-protocols
    libssl-dev
    libpam0g-dev
    libxcb-screensaver0-dev
    x11proto-dev
    qt6-tools-dev
    qt6-l10n-tools
)
# What the program needs at run time beyond the libraries it links: the X11 platform plugin (and Wayland's, for
# a session without XWayland), fonts, Qt's own translations (the buttons of its standard dialogs), and icon
# themes with Qt's SVG icon engine for the user buttons' program icons.
run_packages=(
    qt6-qpa-plugins
    qt6-wayland
    fonts-liberation
    fontconfig
    qt6-translations-l10n
    libqt6svg6
    hicolor-icon-theme
    adwaita-icon-theme
)
# What writing the Debian package needs: dpkg-shlibdeps computes its dependencies, file finds the binaries.
package_packages=(
    dpkg-dev
    file
)
# The tests: a real X server driven by real input, two window managers, monitors, screenshots, the pictures'
# checker, a Wayland compositor with XWayland, the selection read from the command line, a private bus with a
# stand-in login manager, the accessibility bus and its Python client, the Windows cross-compiler with Wine to
# run what it builds, the package tools and lintian for the package test, and heaptrack for the soak's view of
# the heap (bench/README.md).
test_packages=(
    python3
    xvfb
    xauth
    xdotool
    gdb
    libpam-wrapper
    x11-utils
    icewm
    openbox
    x11-xserver-utils
    imagemagick
    weston
    xwayland
    xclip
    dbus
    python3-dbusmock
    libglib2.0-bin
    i3lock
    at-spi2-core
    python3-pyatspi
    g++-mingw-w64-x86-64
    wine
    wine64
    heaptrack
    lintian
    "${package_packages[@]}"
)

packages=("${build_packages[@]}" "${run_packages[@]}")
case "$mode" in
test) packages+=("${test_packages[@]}") ;;
package) packages+=("${package_packages[@]}") ;;
esac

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
if [ "$mode" = package ]; then
    # A Release build of its own, so the package never carries a developer build's settings; the package lands
    # in the usual build folder.
    release=$build-release
    cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    cmake --build "$release" -j"$(nproc)"
    mkdir -p "$build"
    cpack --config "$release/CPackConfig.cmake" -B "$build"
    rm -rf "$build/_CPack_Packages"
    ls "$build"/orvane_*.deb
    exit 0
fi

# Running needs no test programs, so "run" builds none and needs none of the test tools.
testing=ON
[ "$mode" = test ] || testing=OFF
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing
cmake --build "$build" -j"$(nproc)"

if [ "$mode" = run ]; then
    exec "$build/bin/orvane"
fi
ctest --test-dir "$build" --output-on-failure --timeout 600
