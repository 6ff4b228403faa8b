#!/usr/bin/env bash
# The real program under a real window manager on an X server of its own: while shown, the bar reserves the
# strip of the screen's left edge it covers, and the window manager's work area leaves it out; "Hide Toolbar"
# gives the strip back and bringing the bar back reserves it again. A fixed button with none of its stand-ins
# installed tells the user which programs were looked for.
# Usage: tst_e2e_desktop.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
for tool in icewm xprop xclip; do
    command -v "$tool" >/dev/null || fail "$tool, which this test needs, is not installed (tools/setup.sh installs it)"
done
start_xvfb

mkdir -p "$work/bin" "$work/config"
copy_program "$program"
cat >"$work/bin/orvane-installation.ini" <<'INI'
[Installation]
InitialPassword=e2e-secret
[Programs]
size=1
1\command="explorer a:\\"
1\candidates="no-such-file-manager-orvane /media|no-other-file-manager-orvane /media"
1\missing=No file manager was found to open the removable drives
INI

icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

start_bar

frame() { xprop -id "$bar" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' '; }
wait_for 10 eval '[ -n "$(frame)" ]' || fail "icewm gave the bar no frame"
# The outer rectangle: the client's, grown by the frame.
outer() {
    xwininfo -id "$bar" | awk -v frame="$(frame)" '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
        END {split(frame, f, ","); print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4], w, h}'
}
frame_at_corner() { outer | grep -q '^0 0 '; }
wait_for 10 frame_at_corner || fail "the bar is not at the top-left corner: $(outer)"
read -r _ _ width height client_width _ <<<"$(outer)"
# The push buttons are 49 pixels wide: the client keeps them whole inside any frame.
[ "$client_width" -ge 49 ] || fail "the client area is $client_width pixels wide, narrower than its buttons"

strut() { xprop -id "$bar" _NET_WM_STRUT_PARTIAL | sed -n 's/.*= *//p' | tr -d ' '; }
expected="$width,0,0,0,0,$((height - 1)),0,0,0,0,0,0"
reserved() { [ "$(strut)" = "$expected" ]; }
released() { xprop -id "$bar" _NET_WM_STRUT_PARTIAL | grep -q 'not found'; }
workarea_left() { xprop -root _NET_WORKAREA | sed -n 's/.*= *\([0-9]*\),.*/\1/p'; }

echo "Shown, the bar reserves its strip"
wait_for 10 reserved || fail "the strut is '$(strut)', expected '$expected'"
[ "$(xprop -id "$bar" _NET_WM_STRUT | sed -n 's/.*= *//p' | tr -d ' ')" = "$width,0,0,0" ] ||
    fail "_NET_WM_STRUT is '$(xprop -id "$bar" _NET_WM_STRUT)'"
wait_for 10 eval '[ "$(workarea_left)" = "$width" ]' ||
    fail "the window manager's work area starts at $(workarea_left), not beside the bar at $width"

echo "A fixed button with no stand-in installed names the programs looked for"
menu=36
xdotool mousemove --window "$bar" 25 $((menu + 15)) click 1
wait_for 10 message_shown || fail "no message box appeared"
# The message's text is selectable, as the primary selection.
told="No file manager was found to open the removable drives; looked for: no-such-file-manager-orvane, no-other-file-manager-orvane."
wait_for 10 message_reads "$told" ||
    fail "the message does not read \"$told\": '$(xclip -o -selection primary -t UTF8_STRING 2>&1)'"
xdotool key Return
wait_for 10 eval '! message_shown' || fail "the message box did not close"

echo "Hidden by \"Hide Toolbar\", the bar gives the strip back; brought back, it reserves it again"
xdotool mousemove --window "$bar" 24 $((menu + 468)) click 1
wait_for 10 iconic || fail "Hide Toolbar did not minimize the bar"
wait_for 10 released || fail "hidden, the bar still reserves '$(strut)'"
wait_for 10 eval '[ "$(workarea_left)" = 0 ]' || fail "hidden, the work area still starts at $(workarea_left)"
xdotool windowactivate "$bar"
wait_for 10 eval '! iconic' || fail "the minimized bar could not be brought back"
wait_for 10 reserved || fail "brought back, the strut is '$(strut)', expected '$expected'"

xdotool mousemove --window "$bar" 20 $((menu + 352)) click 1 # the exit picture
wait_for 20 eval '! kill -0 "$orvane_pid" 2>/dev/null || grep -q "^State:.*zombie" "/proc/$orvane_pid/status"' ||
    fail "the exit picture did not end the program"
wait "$orvane_pid" || fail "the program ended with a failure status"
orvane_pid=
echo "PASS"
