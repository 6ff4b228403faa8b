#!/usr/bin/env bash
# What a person types into the lock's password dialogs is never lost, with the real program on an X server of
# its own under icewm: "orvane --lock" or the screen saver in the middle of typing in the password dialog or the
# change dialog leaves the keyboard there, and the rest typed completes the password; Enter during the wait
# after refused passwords is held and the right password accepted once the wait ends.
# Usage: tst_e2e_lock_dialog_input.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xset icewm timeout
start_xvfb
xset s off
private_program "$program"
password=e2e-secret
# A person's typing speed, in milliseconds between keys.
keys_ms=80
first_half=${password:0:4}
second_half=${password:4}

icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
start_bar

lock_command=(env XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock)
"${lock_command[@]}" >"$work/out" 2>&1 || fail "orvane --lock failed: $(cat "$work/out")"
wait_for 10 locked || fail "orvane --lock did not lock the screen"

# How the lock is asked for again, the dialog's title, and where its button lies in the lock window. The
# password dialog last: once it has taken the password, Unlock no longer opens it but closes the lock.
for case in "command Change Password 340" "idle Change Password 340" "command Password 284"; do
    how=${case%% *}
    rest=${case#* }
    title=${rest% *}
    echo "A lock request ($how) while typing in the dialog \"$title\" leaves the keyboard and the text there"
    xdotool mousemove --window "$(lock_window)" "${rest##* }" 516 click 1
    wait_for 10 shown "$title" || fail "the lock's button opened no dialog \"$title\""
    wait_for 10 has_focus "$title" || fail "the dialog \"$title\" does not have the keyboard"
    xdotool type --delay "$keys_ms" "$first_half"
    if [ "$how" = command ]; then
        "${lock_command[@]}" >"$work/out" 2>&1 || fail "orvane --lock with the lock up failed: $(cat "$work/out")"
        sleep 0.5
    else
        # The screen saver comes on while the user pauses.
        xset s 2
        sleep 4
        xset s off
    fi
    has_focus "$title" || fail "the lock request ($how) took the keyboard from the dialog \"$title\""
    xdotool type --delay "$keys_ms" "$second_half"
    if [ "$title" = "Change Password" ]; then
        # The same password again, as the new one.
        xdotool key --delay "$keys_ms" Tab
        xdotool type --delay "$keys_ms" "$password"
        xdotool key --delay "$keys_ms" Tab
        xdotool type --delay "$keys_ms" "$password"
    fi
    xdotool key Return
    wait_for 20 gone "$title" || fail "the password typed around the lock request ($how) was not accepted in \"$title\""
done
xdotool mousemove --window "$(lock_window)" 284 516 click 1
wait_for 10 unlocked || fail "Unlock after the accepted password left the lock up"

echo "Enter during the wait after refused passwords is held, and the right password accepted after the wait"
"${lock_command[@]}" >"$work/out" 2>&1 || fail "orvane --lock failed: $(cat "$work/out")"
xdotool mousemove --window "$(lock_window)" 284 516 click 1
wait_for 10 shown Password || fail "Unlock opened no password dialog"
code=$(window_named Password)
# Three refusals, each after the wait before it has passed: the waits are 1, 2 and 4 seconds.
for wait_before in 0 1.2 2.2; do
    sleep "$wait_before"
    wait_for 10 has_focus Password || fail "the password dialog does not have the keyboard"
    xdotool type --delay "$keys_ms" "wrong-$wait_before"
    xdotool key Return
    wait_for 10 shown Login || fail "the wrong password \"wrong-$wait_before\" was not refused"
    xdotool key Return
    wait_for 10 gone Login || fail "the refusal did not close on Enter"
done
# Within the 4 seconds' wait.
wait_for 10 has_focus Password || fail "the password dialog does not have the keyboard after the refusal"
xdotool type --delay "$keys_ms" "$password"
xdotool key Return
sleep 0.3
shown Password || fail "the password was checked during the wait"
if shown Login; then fail "the right password was refused during the wait"; fi
wait_for 10 eval '! xwininfo -id "$code" | grep -q "Map State: IsViewable"' ||
    fail "Enter during the wait was dropped: the right password was never accepted"
xdotool mousemove --window "$(lock_window)" 284 516 click 1
wait_for 10 unlocked || fail "Unlock after the held password left the lock up"

quit
echo "1 passed, 0 failed"
