#!/usr/bin/env bash
# Builds the registry lookup and its Windows test driver with MinGW-w64 and runs the driver under Wine, in a
# Wine prefix of its own that is thrown away afterwards, without a display.
# Usage: tst_windows_registry.sh MINGW_CXX WINE WINESERVER SOURCE_DIR WORK_DIR
set -euo pipefail
cxx=$1
wine=$2
wineserver=$3
source_dir=$4
work=$5

# shellcheck source=../support/script_base.sh
source "$(dirname "$0")/../support/script_base.sh"
command -v "$cxx" >/dev/null || fail "the MinGW-w64 compiler '$cxx' is missing (Debian package g++-mingw-w64-x86-64)"
command -v "$wine" >/dev/null && command -v "$wineserver" >/dev/null ||
    fail "wine '$wine' or wineserver '$wineserver' is missing (Debian packages wine and wine64)"

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix
# Wine's own messages, its offers to install Mono and Gecko, and a display are not wanted here.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
end_wine() {
    # Wine leaves its server and services running for a while; end them, then drop the prefix.
    if [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
    rm -rf "$work"
}
trap end_wine EXIT

about=$source_dir/about
"$cxx" -std=c++20 -Wall -Wextra -Werror -O1 -static -I"$about" -o "$work/tst_windows_registry.exe" \
    "$source_dir/tests/about/tst_windows_registry.cpp" "$about/RegistryValue.cpp" "$about/WindowsRegistry.cpp" ||
    fail "the Windows test driver did not build"

status=0
"$wine" "$work/tst_windows_registry.exe" 2>"$work/wine.log" | tr -d '\r' >"$work/out.txt" || status=$?
cat "$work/out.txt"
if ! grep -q '^0 failed' "$work/out.txt"; then
    sed 's/^/wine: /' "$work/wine.log" >&2
    fail "the driver under Wine ended with status $status"
fi
[ "$status" -eq 0 ] || fail "the driver passed every case but ended with status $status"
