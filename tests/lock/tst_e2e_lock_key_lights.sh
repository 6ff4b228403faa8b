#!/usr/bin/env bash
# The lock key works whatever the keyboard's lock lights say: with NumLock on, CapsLock on, or both, Meta+L
# pressed over another program's window on a real X server under icewm locks the screen, and with both off too.
# Usage: tst_e2e_lock_key_lights.sh ORVANE INSTALLATION_FILE
set -euo pipefail
program=$1
installation=$2

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xset xmessage icewm
message_pid=
trap '[ -z "$message_pid" ] || kill "$message_pid" 2>/dev/null || true; cleanup' EXIT
start_xvfb
# icewm keeps the Super keys for its menus unless told otherwise (Win95Keys).
mkdir -p "$work/icewm"
echo 'Win95Keys=0' >"$work/icewm/preferences"
ICEWM_PRIVCFG="$work/icewm" icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
shipped_program "$program" "$installation"
xset s off
start_bar
xmessage -name front "Another program" &
message_pid=$!
wait_for 10 eval 'front=$(xdotool search --onlyvisible --class xmessage | head -n1); [ -n "$front" ]' ||
    fail "xmessage did not show"

# Each row: the lock keys a person presses to light them, and the lights the server then shows.
for lights in "" Num_Lock Caps_Lock "Num_Lock Caps_Lock"; do
    echo "Meta+L with ${lights:-no lock light} on locks the screen"
    # After an unlock icewm may not hand the focus over at once; the key works on any window, so it is only given.
    xdotool windowactivate --sync "$front" windowfocus --sync "$front"
    wait_for 10 eval '[ "$(xdotool getwindowfocus)" = "$front" ]' ||
        fail "xmessage did not get the focus; $(xdotool getwindowfocus getwindowname) has it"
    for key in $lights; do
        xdotool key "$key"
    done
    for light in "Caps Lock" "Num Lock"; do
        want=off
        case " $lights " in *" ${light/ /_} "*) want=on ;; esac
        wait_for 5 eval 'xset q | grep -q "$light: *$want"' ||
            fail "$light is not $want after pressing '${lights}': $(xset q | grep -i 'lock:')"
    done
    sleep 0.3
    xdotool key super+l
    wait_for 10 locked || fail "Meta+L with ${lights:-no lock light} on did not lock the screen"
    # The lights go off again before the password is typed: CapsLock would change its letters.
    for key in $lights; do
        xdotool key "$key"
    done
    wait_for 5 eval '! xset q | grep -Eq "(Caps|Num) Lock: *on"' || fail "the lock lights did not go off"
    unlock
done
kill "$message_pid"
message_pid=
quit
