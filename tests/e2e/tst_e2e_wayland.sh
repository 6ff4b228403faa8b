#!/usr/bin/env bash
# The real program in a Wayland session (weston's headless backend) with XWayland: the bar runs through
# XWayland, shows at the top-left corner of weston's screen, and keeps a client area that holds its controls
# inside weston's thick frame. Without XWayland it says in one line that it cannot place itself.
# Usage: tst_e2e_wayland.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
for tool in weston weston-screenshooter Xwayland xdotool xwininfo convert import; do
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
# Drawn in software, so the screen can be taken as a picture (--debug lets a client take it): XWayland's window
# positions are not where weston shows the windows, the picture is.
weston --backend=headless-backend.so --use-pixman --debug --xwayland --socket=orvane-wayland --width=1280 \
    --height=1024 --log="$work/weston.log" >/dev/null 2>&1 &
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

echo "With XWayland the bar runs through it, shows at the top-left corner, and keeps its controls whole"
export DISPLAY
DISPLAY=$(xwayland_display)
start_bar
client() { xwininfo -id "$bar" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w, h}'; }
# The controls: the widest push button is 49 pixels, the last one ends 489 pixels below the two menu lines.
holds_controls() {
    local w h
    read -r w h <<<"$(client)"
    [ "$w" -ge 49 ] && [ "$h" -ge $((489 + 2 * 15)) ]
}
wait_for 15 holds_controls || fail "the client area is $(client)"

# Where weston shows the bar: the box around the pixels of the bar's background colour (nothing else on weston's
# desktop has it) in a picture of the screen, as width, height, left and top.
background=$(import -window "$bar" -format '%[pixel:p{2,300}]' info: 2>/dev/null) ||
    fail "no picture of the bar's own window"
shown_box() {
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter) >/dev/null 2>&1 || return 1
    convert "$work"/wayland-screenshot-*.png -fill black +opaque "$background" -fill white -opaque "$background" \
        -trim -format '%w %h %X %Y\n' info: 2>/dev/null | tr -d '+'
}
# Weston's frame is 6 pixels at the side and 27 above (its shadow does not count); its panel covers the top 32.
shown_at_corner() {
    local w h x y
    read -r w h x y <<<"$(shown_box)" || return 1
    [ -n "$y" ] && [ "$x" -le 8 ] && [ "$y" -le 64 ] && [ "$w" -ge 40 ] && [ "$h" -ge 400 ]
}
wait_for 15 shown_at_corner || fail "weston shows the bar's background at $(shown_box) (width height left top)"
echo "The client area is $(client); weston shows the bar's background at $(shown_box) (width height left top)"
kill "$orvane_pid" 2>/dev/null || true
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
echo "PASS"
