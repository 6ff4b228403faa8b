#!/usr/bin/env bash
# The lock at a scale factor of 2 on a 1920x1080 screen under icewm, whose task bar stays above every window it
# does not manage: the patch laid over the task bar lies on it (the window system counts device pixels, Qt
# logical ones), and the lock's picture, larger than the 960x540 logical screen, is scaled down so that its
# Unlock button is there to be pressed.
# Usage: tst_e2e_lock_scale2.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop icewm timeout
start_xvfb 1920x1080
private_program "$program"
password=e2e-secret
export QT_SCALE_FACTOR=2

icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1920, 10[0-7][0-9]"' || fail "icewm's task bar is not there"
work_height=$(xprop -root _NET_WORKAREA | sed 's/.*= 0, 0, 1920, \([0-9]*\).*/\1/')
start_bar

XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock >"$work/out" 2>&1 ||
    fail "orvane --lock failed: $(cat "$work/out")"

# Whether one of the program's windows covers the given rectangle of the screen, in device pixels.
covered_by_program() {
    local want_x=$1 want_y=$2 want_w=$3 want_h=$4 w x y width height
    for w in $(xdotool search --onlyvisible --pid "$orvane_pid" 2>/dev/null); do
        read -r x y width height < <(xwininfo -id "$w" | awk '/Absolute upper-left X/ {x = $NF}
            /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
        if [ "$x" -le "$want_x" ] && [ "$y" -le "$want_y" ] && [ $((x + width)) -ge $((want_x + want_w)) ] &&
            [ $((y + height)) -ge $((want_y + want_h)) ] && [ "$width" -lt 1920 -o "$height" -lt 1080 ]; then
            return 0
        fi
    done
    return 1
}
# The picture scaled to the 960x540 logical screen: 0.9 of its design, so Unlock's middle is at 256,464
# logical pixels, 512,928 device ones.
locked || fail "no lock window"
xdotool mousemove --window "$(lock_window)" 512 928 click 1
wait_for 10 shown Password || fail "Unlock was not where the scaled picture puts it"
# With the dialog open the lock lies below it, and icewm keeps its task bar above every dialog: a patch of the
# lock must lie over it.
wait_for 10 covered_by_program 0 "$work_height" 1920 $((1080 - work_height)) ||
    fail "nothing of the lock lies over the task bar at 0,$work_height: $(for w in $(xdotool search --onlyvisible --pid "$orvane_pid"); do xwininfo -id "$w" | grep geometry; done | tr '\n' ' ')"
# The rest of the ordinary unlock, the dialog being open already.
unlock 512 928
kill "$orvane_pid"
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
echo "1 passed, 0 failed"
