#!/usr/bin/env bash
# The real program in a Wayland session (weston's headless backend) with XWayland: the bar runs through
# XWayland, asks for the top-left corner, and keeps a client area that holds its controls inside weston's
# thick frame. Without XWayland it says in one line that it cannot place itself.
# Usage: tst_e2e_wayland.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../e2e/x_session.sh
source "$(dirname "$0")/x_session.sh"
for tool in weston Xwayland xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool, which this test needs, is not installed (tools/setup.sh installs it)"
done
weston_pid=
stop_weston() { if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; fi; }
trap 'stop_weston; cleanup' EXIT

mkdir -p "$work/bin" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
copy_program "$program"
printf '[Installation]\nInitialPassword=e2e-secret\n' >"$work/bin/orvane-installation.ini"
export XDG_RUNTIME_DIR="$work/runtime"
unset DISPLAY QT_QPA_PLATFORM

# Weston picks a free X display for XWayland itself and says which in its log.
weston --backend=headless-backend.so --xwayland --socket=orvane-wayland --width=1280 --height=1024 \
    --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!
xwayland_display() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" 2>/dev/null | tail -n1; }
wait_for 30 eval '[ -n "$(xwayland_display)" ]' || {
    sed 's/^/weston: /' "$work/weston.log" >&2 || true
    fail "weston did not start XWayland"
}
export WAYLAND_DISPLAY=orvane-wayland

echo "Without XWayland the bar says it cannot place itself"
env -u DISPLAY XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >"$work/wayland-only.log" 2>&1 &
orvane_pid=$!
wait_for 20 grep -q 'under Wayland the bar cannot place itself at the top-left corner' "$work/wayland-only.log" ||
    fail "no line about placement under Wayland: '$(cat "$work/wayland-only.log")'"
kill "$orvane_pid" 2>/dev/null || true
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=

echo "With XWayland the bar runs through it, asks for the top-left corner, and keeps its controls whole"
export DISPLAY
DISPLAY=$(xwayland_display)
XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >"$work/orvane.log" 2>&1 &
orvane_pid=$!
wid=
find_bar() {
    wid=$(xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | head -n1)
    [ -n "$wid" ]
}
wait_for 30 find_bar || fail "no X window named Orvane appeared on XWayland"
# Weston's window manager gives no frame extents: it puts the window into a frame window of its own, with
# the title bar and the shadow around it.
frame_offset() {
    xwininfo -id "$wid" | awk '/Relative upper-left X/ {x = $NF} /Relative upper-left Y/ {y = $NF} END {print x, y}'
}
client() { xwininfo -id "$wid" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w, h}'; }
asked_place() { xprop -id "$wid" WM_NORMAL_HINTS | sed -n 's/.*user specified location: *\([-0-9]*\), *\([-0-9]*\).*/\1 \2/p'; }
# The controls: the widest push button is 49 pixels, the last one ends 489 pixels below the two menu lines.
holds_controls() {
    local w h
    read -r w h <<<"$(client)"
    [ "$w" -ge 49 ] && [ "$h" -ge $((489 + 2 * 15)) ]
}
wait_for 15 holds_controls || fail "the client area is $(client) inside a frame offset by $(frame_offset)"
# Weston places a new window itself and moves it no more; the bar asks for the corner: its frame there, or,
# before it knows its frame, its client.
asked=$(asked_place)
[ "$asked" = "$(frame_offset)" ] || [ "$asked" = "0 0" ] ||
    fail "the bar asks for $asked, not for the corner (its frame is offset by $(frame_offset))"
echo "The client area is $(client), the frame offset $(frame_offset), the place asked for $asked"
kill "$orvane_pid" 2>/dev/null || true
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
echo "PASS"
