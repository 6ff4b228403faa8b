#!/usr/bin/env bash
# The lock comes by itself on a real X server under icewm, with real input: when the screen saver comes on
# (not when the user's store says WhenIdle=false), and on Meta+L pressed over another program's window; when
# another program holds Meta+L already, the bar says so once and goes on.
# Usage: tst_e2e_lock_triggers.sh ORVANE INSTALLATION_FILE X_GRAB
set -euo pipefail
program=$1
installation=$2
x_grab=$3

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xset xmessage xclip icewm "$x_grab"
grab_pid=
message_pid=
trap 'for p in "$grab_pid" "$message_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done; cleanup' EXIT
start_xvfb
# icewm keeps the Super keys for its menus unless told otherwise (Win95Keys), and a key pressed while the
# window manager holds the keyboard reaches no other program's grab.
mkdir -p "$work/icewm"
echo 'Win95Keys=0' >"$work/icewm/preferences"
ICEWM_PRIVCFG="$work/icewm" icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
shipped_program "$program" "$installation"
xset s off

echo "The screen saver coming on locks the screen"
start_bar
xset s 3
wait_for 15 locked || fail "the screen saver came on and the screen did not lock"
xset s off
unlock
quit

echo "With WhenIdle=false in the user's store it does not"
printf '[Lock]\nWhenIdle=false\n' >"$store"
start_bar
xset s 3
sleep 8
locked && fail "the screen locked on the screen saver although the user's store says WhenIdle=false"
xset s off
quit

echo "Meta+L over another program's window locks the screen"
rm -f "$store"
start_bar
xmessage -name front "Another program" &
message_pid=$!
wait_for 10 eval 'front=$(xdotool search --onlyvisible --class xmessage | head -n1); [ -n "$front" ]' ||
    fail "xmessage did not show"
xdotool windowactivate --sync "$front"
wait_for 10 eval '[ "$(xdotool getwindowfocus)" = "$front" ]' || fail "xmessage did not get the focus"
xdotool key super+l
wait_for 10 locked || fail "Meta+L did not lock the screen"
unlock
kill "$message_pid"
message_pid=
quit

echo "Meta+L held by another program: one message naming the key and the setting, and the bar goes on"
"$x_grab" key >"$work/grab.log" 2>&1 &
grab_pid=$!
wait_for 10 grep -q held "$work/grab.log" || fail "the probe could not grab Meta+L: $(cat "$work/grab.log")"
start_bar
expect_message "Meta+L cannot lock the screen: another program uses that key. Choose another key as Key in the [Lock] section of $store, or leave it empty."
sleep 2
message_shown && fail "the message about the key came twice"
ended && fail "the program ended after telling that the key is taken"
[ -n "$(window_named Orvane)" ] || fail "the bar went away after telling that the key is taken"
quit
