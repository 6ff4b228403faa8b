#!/usr/bin/env bash
# The lock of a Wayland session whose compositor offers ext-session-lock-v1, with the real program and the
# project's own test compositor (two outputs). The bar runs on an X server standing in for XWayland, in a
# session whose WAYLAND_DISPLAY is the compositor: the lock button and `orvane --lock` lock the session through
# the compositor, never with an X11 cover; both outputs show the lock picture; a wrong password is refused and
# the right one with Unlock opens the session; the lock process killed while locked leaves the session locked
# and a new one takes it back; an output added while locked gets the lock; idle locks. Keys and clicks go in
# through the compositor's seat, as a person's would.
# Usage: tst_e2e_wayland_lock.sh ORVANE TEST_COMPOSITOR LOCK_PICTURE
set -euo pipefail
program=$1
compositor=$2
picture=$3

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
# shellcheck source=../support/wayland/compositor_session.sh
source "$(dirname "$0")/../support/wayland/compositor_session.sh"
need Xvfb xdotool xwininfo xprop icewm python3 convert timeout "$compositor"
[ -f "$picture" ] || fail "the lock picture $picture is missing"
start_xvfb
private_program "$program"
password=e2e-secret
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
start_compositor "$compositor" --output 1024x768 --output 800x600
start_bar

# The lock picture lies 8 pixels up and left of each output's corner, as on the primary screen of X11.
picture_pixel() { convert "$picture" -format "%[hex:p{$(($1 + 8)),$(($2 + 8))}]" info: | tr 'A-F' 'a-f' | cut -c1-6; }
# The picture has 16 bits a pixel, which Qt and ImageMagick widen a little differently: a channel may differ by a
# few steps.
near_colour() {
    local channel a b
    for channel in 0 2 4; do
        a=$((16#${1:channel:2}))
        b=$((16#${2:channel:2}))
        [ $((a > b ? a - b : b - a)) -le 8 ] || return 1
    done
}
shows_picture() {
    local output=$1 x y shown
    for x in 100 300 700; do
        for y in 40 380 560; do
            shown=$(compositor_command "pixel $output $x $y")
            [ "${shown%% *}" = ok ] && near_colour "${shown#ok }" "$(picture_pixel "$x" "$y")" || return 1
        done
    done
}
expect_locked() {
    wait_for 15 session_locked || fail "$1 did not lock the session: $(compositor_command state)"
    wait_for 10 every_output_drawn || fail "not every output shows the lock: $(compositor_command outputs)"
    local output
    for output in $(compositor_command outputs | grep -o 'TEST-[0-9]*' | sed 's/TEST-//'); do
        wait_for 5 shows_picture "$output" || fail "output $output does not show the lock picture"
    done
    [ -z "$(lock_window)" ] || fail "$1 put an X11 cover up in a Wayland session"
}
# A click at a point of the first output, keys as typed on the seat.
tap() { compositor_command "click 0 $1 $2" >/dev/null; }
type_on_seat() { compositor_command "type $1" | grep -q "^ok focus=[0-9]" || fail "nothing had the keyboard for: $1"; }
key_on_seat() { compositor_command "key $1" | grep -q "^ok focus=[0-9]" || fail "nothing had the keyboard for $1"; }
unlock_x=284
unlock_y=516
# Unlock, the password, Enter; then Unlock until the session opens (a click before the password is checked
# only brings the dialog forward again).
unlock_on_seat() {
    tap "$unlock_x" "$unlock_y"
    sleep 0.5
    type_on_seat "$1"
    key_on_seat Return
    local end=$((SECONDS + 15))
    until session_unlocked; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 1
        tap "$unlock_x" "$unlock_y"
    done
}

echo "The bar's lock button locks the session through the compositor"
xdotool mousemove --window "$bar" 24 $((menu + 224)) click 1
expect_locked "the lock button"
grep -q "locked pid=" "$work/compositor.log" || fail "the compositor never said locked"

echo "What is typed into the lock process never lands in a core file"
grep -Eq '^Max core file size +0 +0 ' "/proc/$(compositor_state owner)/limits" ||
    fail "the lock process may dump core: $(grep 'core file' "/proc/$(compositor_state owner)/limits")"

echo "A wrong password is refused"
tap "$unlock_x" "$unlock_y"
sleep 0.5
type_on_seat "wrong-$password"
key_on_seat Return
sleep 2
key_on_seat Return
sleep 2
tap "$unlock_x" "$unlock_y"
sleep 1
session_locked || fail "a wrong password opened the session"

echo "The right password and Unlock open it"
# The wrong text is still selected in the box: typing replaces it.
key_on_seat BackSpace
unlock_on_seat "$password" || fail "the right password and Unlock left the session locked"
grep -q "unlock pid=" "$work/compositor.log" || fail "the session opened without unlock_and_destroy"

echo "orvane --lock ends with 0 once the session is locked, not before"
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock ||
    fail "orvane --lock ended with $?"
session_locked || fail "orvane --lock ended before the compositor locked: $(compositor_command state)"
expect_locked "orvane --lock"

echo "The lock process killed while locked: the session stays locked and a new one takes it back"
first=$(compositor_state owner)
kill -KILL "$first"
wait_for 5 eval '[ "$(compositor_state owner)" != "$first" ]' || fail "the killed lock process is still the owner"
[ "$(compositor_state locked)" = 1 ] || fail "the session opened when its lock process died"
wait_for 15 eval '[ "$(compositor_state owner)" != 0 ] && session_locked' ||
    fail "no new lock process took the session back: $(compositor_command state)"
expect_locked "the new lock process"

echo "An output added while locked gets the lock"
compositor_command "add-output 1280x1024" >/dev/null
wait_for 10 every_output_drawn || fail "the added output has no lock: $(compositor_command outputs)"
wait_for 5 shows_picture 2 || fail "the added output does not show the lock picture"
unlock_on_seat "$password" || fail "the session did not open after the lock process was replaced"

echo "Idle locks"
compositor_command idle | grep -q '^ok [1-9]' || fail "the bar asked the compositor for no idle notification"
expect_locked "idle"
unlock_on_seat "$password" || fail "the session locked by idle did not open"

echo "The compositor ending the lock its own way opens the session for the bar too"
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock || fail "orvane --lock ended with $?"
expect_locked "orvane --lock"
compositor_command finish | grep -q '^ok' || fail "the compositor could not end the lock"
wait_for 10 grep -q "unlock pid=" <(grep -A100 finished-locked "$work/compositor.log") ||
    fail "the lock process did not acknowledge the compositor's end of the lock"
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock ||
    fail "a lock after the compositor's own unlock failed with $?"
expect_locked "orvane --lock after the compositor's own unlock"
unlock_on_seat "$password" || fail "the session locked again did not open"

quit
echo "PASS"
