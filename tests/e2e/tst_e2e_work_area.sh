#!/usr/bin/env bash
# At scale factors 1, 1.5 and 2 on a 1920x1080 screen under icewm, whose task bar reserves the screen's bottom
# strip, every window opens inside the work area: the bar, User ToolBar, the add dialog and About. The bar's
# last control, "Hide Toolbar", stays on the screen too. A missing tool fails the test.
# Usage: tst_e2e_work_area.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb icewm xdotool xprop xwininfo
private_program "$program"
start_xvfb 1920x1080
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= "' || fail "icewm set no work area"

# The work area as left, top, right, bottom in device pixels.
work_area() {
    xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{ print $1, $2, $1 + $3, $2 + $4 }'
}
# A window's outer rectangle, frame included, as left, top, right, bottom in device pixels.
outer_of() {
    local x y w h left right top bottom
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
                                      /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo $((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))
}
# Qt places windows in logical pixels, so at a fractional scale factor an edge may land a device pixel or two
# over the work area's edge; more than one logical pixel is a window placed wrong.
slack() { awk -v s="$QT_SCALE_FACTOR" 'BEGIN { print int(s + 0.999) }'; }
inside_work_area() {
    local area outer d
    d=$(slack)
    read -r -a area < <(work_area)
    read -r -a outer < <(outer_of "$1")
    [ "${outer[0]}" -ge $((area[0] - d)) ] && [ "${outer[1]}" -ge $((area[1] - d)) ] &&
        [ "${outer[2]}" -le $((area[2] + d)) ] && [ "${outer[3]}" -le $((area[3] + d)) ]
}
# Waits for the window titled so and checks it settles inside the work area.
check_window() {
    local scale=$1 title=$2 wid
    wait_for 20 shown "$title" || fail "at scale $scale no window \"$title\" opened"
    wid=$(window_named "$title")
    wait_for 5 inside_work_area "$wid" ||
        fail "at scale $scale \"$title\" at $(outer_of "$wid") lies outside the work area $(work_area)"
    echo "ok: at scale $scale \"$title\" lies inside the work area $(work_area): $(outer_of "$wid")"
}

for scale in 1 1.5 2; do
    export QT_SCALE_FACTOR=$scale
    start_bar
    # The bar reserves the strip it stands in at the left edge, so the work area begins beside it: it must
    # lie between the work area's top and bottom, which keeps its last control above the task bar.
    bar_fits() {
        local area outer
        read -r -a area < <(work_area)
        read -r -a outer < <(outer_of "$bar")
        [ "${outer[0]}" -ge 0 ] && [ "${outer[1]}" -ge "${area[1]}" ] && [ "${outer[3]}" -le "${area[3]}" ]
    }
    wait_for 5 bar_fits || fail "at scale $scale the bar at $(outer_of "$bar") reaches below the work area $(work_area)"
    echo "ok: at scale $scale the bar lies above the task bar: $(outer_of "$bar")"

    xdotool windowactivate --sync "$bar" 2>/dev/null || true
    xdotool key --clearmodifiers alt+u
    check_window "$scale" "User ToolBar"
    xdotool windowactivate --sync "$bar" 2>/dev/null || true
    xdotool key --clearmodifiers alt+c
    check_window "$scale" "Customize desktop"
    xdotool windowactivate --sync "$bar" 2>/dev/null || true
    xdotool key --clearmodifiers alt+a
    check_window "$scale" "About Orvane"
    kill "$orvane_pid"
    wait "$orvane_pid" 2>/dev/null || true
    orvane_pid=
done
