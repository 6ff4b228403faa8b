#!/usr/bin/env bash
# The real program on an X server of its own, driven by real input: the bar comes up at the top-left at its
# outer size with a task bar entry and cannot be moved away; a fixed button starts the program that the
# installation's program table gives for it; the exit picture and the close box each end the program and leave
# the button table and the hashed password in the store.
# Usage: tst_e2e_bar.sh ORVANE WM_CLOSE
set -euo pipefail
program=$1
wm_close=$2

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool xprop xwininfo icewm "$wm_close"
start_xvfb

# A copy of the program beside an installation file whose program table maps every fixed command line to a
# stand-in that writes down which one it was started for.
mkdir -p "$work/bin" "$work/config"
copy_program "$program"
printf '#!/bin/sh\necho "$1" >>"%s/started"\n' "$work" >"$work/bin/stand-in"
chmod +x "$work/bin/stand-in"
sed "s|@STAND_IN@|$work/bin/stand-in|" >"$work/bin/orvane-installation.ini" <<'EOF'
[Installation]
InitialPassword=e2e-secret
[Programs]
size=7
1\command="explorer a:\\"
1\candidates="@STAND_IN@ FD"
2\command="explorer c:"
2\candidates="@STAND_IN@ HD"
3\command="explorer d:\\"
3\candidates="@STAND_IN@ CD"
4\command=control
4\candidates="@STAND_IN@ Control"
5\command=command.com
5\candidates="@STAND_IN@ Dos"
6\command=telnet
6\candidates="@STAND_IN@ telnet"
7\command=pbrush
7\candidates="@STAND_IN@ paintbrush"
EOF
store="$work/config/Orvane/Orvane.ini"

# The outer rectangle: the client's, grown by the frame the window manager reports (none without one).
geometry() {
    local frame
    frame=$(xprop -id "$bar" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    xwininfo -id "$bar" | awk -v frame="${frame:-0,0,0,0}" '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
        END {split(frame, f, ","); print x - f[1] "," y - f[3] " " w + f[1] + f[2] "x" h + f[3] + f[4]}'
}
unframed_at_corner() { [ "$(geometry)" = "0,0 51x577" ]; }
expect_store() {
    [ -f "$store" ] || fail "no settings file after $1"
    [ "$(stored ind)" = 0 ] || fail "after $1 \"ind\" is '$(stored ind)', expected 0"
    stored pass | grep -Eqx 'pbkdf2-sha256\$[0-9]+\$[0-9a-f]{32}\$[0-9a-f]{64}' ||
        fail "after $1 \"pass\" is not hashed: '$(stored pass)'"
}
# The client area below the two menu lines. Their height depends on the font, so the clicks aim at the middle
# of tall targets: Dos spans 34 pixels, exit 49; the stand-in's record says which button a click really hit.

echo "First run: place, task bar entry, no moving, a program button, the exit picture"
start_bar
wait_for 10 unframed_at_corner || fail "the bar is at $(geometry), expected 0,0 51x577"
xprop -id "$bar" _NET_WM_WINDOW_TYPE | grep -q '_NET_WM_WINDOW_TYPE_NORMAL' ||
    fail "not a normal window: $(xprop -id "$bar" _NET_WM_WINDOW_TYPE)"
if xprop -id "$bar" _NET_WM_STATE | grep -q SKIP_TASKBAR; then fail "the bar asks to have no task bar entry"; fi
functions=$(xprop -id "$bar" _MOTIF_WM_HINTS | sed -n 's/.*= *[^,]*, *\([^,]*\),.*/\1/p')
[ -n "$functions" ] && (((functions & 0x4) == 0 && (functions & 0x2) == 0 && (functions & 0x8) != 0)) ||
    fail "the window manager is not told to offer minimizing but no moving or resizing: '$functions'"
xdotool windowmove "$bar" 300 200
wait_for 10 unframed_at_corner || fail "moved away, the bar stayed at $(geometry)"

click_bar 24 185
wait_for 10 test -s "$work/started" || fail "clicking Dos started nothing"
[ "$(cat "$work/started")" = Dos ] || fail "the click meant for Dos started: $(cat "$work/started")"

click_bar 20 352
expect_ended "the exit picture"
expect_store "the exit picture"
first_pass=$(stored pass)

echo "Second run: the close box"
start_bar
wait_for 10 unframed_at_corner || fail "the bar is at $(geometry), expected 0,0 51x577"
"$wm_close" "$bar"
expect_ended "the close box"
expect_store "the close box"
[ "$(stored pass)" = "$first_pass" ] || fail "the stored password changed without being changed"
if xdotool search --name '^Orvane$' >/dev/null 2>&1; then fail "a window of the program is left"; fi

# Under a window manager: the frame is part of the outer size, "Hide Toolbar" minimizes, and the user brings
# the bar back from the task bar (here: the activation request a task bar sends) or by starting the program
# again, which hands over to the running copy.
echo "Third run: under a window manager"
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
start_bar
# The client keeps the 49 pixels its push buttons need: a frame thicker than 2 pixels widens the outer size.
framed_size() {
    local frame
    frame=$(xprop -id "$bar" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    awk -v frame="$frame" 'BEGIN {split(frame, f, ","); w = 49 + f[1] + f[2]; print (w > 51 ? w : 51) "x577"}'
}
framed_at_corner() { [ "$(geometry)" = "0,0 $(framed_size)" ]; }
wait_for 10 framed_at_corner || fail "framed, the bar is at $(geometry), expected 0,0 $(framed_size)"
[ -n "$(xprop -id "$bar" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')" ] || fail "icewm gave the bar no frame"
click_bar 24 468
wait_for 10 iconic || fail "Hide Toolbar did not minimize the bar"
xdotool windowactivate "$bar"
wait_for 10 eval '! iconic' || fail "the minimized bar could not be brought back"
wait_for 10 framed_at_corner || fail "brought back, the bar is at $(geometry), expected 0,0 $(framed_size)"
click_bar 24 468
wait_for 10 iconic || fail "Hide Toolbar did not minimize the bar a second time"
second_status=0
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 20 "$work/bin/orvane" >"$work/second.log" 2>&1 ||
    second_status=$?
[ "$second_status" -eq 0 ] || fail "a second start ended with status $second_status: $(cat "$work/second.log")"
wait_for 10 eval '! iconic' || fail "a second start did not bring the hidden bar back"
[ "$(xdotool search --onlyvisible --name '^Orvane$' | wc -l)" -eq 1 ] || fail "a second start left two bars"
wait_for 10 framed_at_corner ||
    fail "brought back by a second start, the bar is at $(geometry), expected 0,0 $(framed_size)"
"$wm_close" "$bar"
expect_ended "the close box under a window manager"
kill "$icewm_pid" 2>/dev/null || true
