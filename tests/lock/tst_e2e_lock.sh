#!/usr/bin/env bash
# The screen lock as a user meets it, with the real program on an X server of its own and real input: lock from
# the bar, a refused password, unlock with the shipped initial password, change the password, quit; in a second
# run the shipped password is refused and only the new one unlocks.
# Usage: tst_e2e_lock.sh ORVANE INSTALLATION_FILE
set -euo pipefail
program=$1
installation=$2

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool xwininfo xprop
start_xvfb

# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
shipped_program "$program" "$installation"
shipped=$password
chosen="Harbour lights 42"

lock_from_bar() {
    click_bar 24 224
    wait_for 10 locked || fail "the bar's lock button did not cover the screen (is lock_Click wired to LockScreen()?)"
}
refused() {
    wait_for 10 shown Login || fail "$1 was not refused"
    shown '(Password|Change Password)' || fail "the dialog went away with the refusal"
    xdotool key Return
    wait_for 10 gone Login || fail "the Login message did not close on Enter"
}

echo "First run: lock, a refused password, the shipped one, Unlock twice"
start_bar
lock_from_bar
xprop -id "$(lock_window)" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "the lock window asks for a task bar entry"
press Unlock
wait_for 10 shown Password || fail "Unlock opened no password dialog"
locked || fail "the first Unlock closed the lock window"
type_into Password "not the password"
xdotool key Return
refused "a wrong password"
# The refused text is selected, so the next typing replaces it.
type_into Password "$shipped"
click_ok_until_gone "$(window_named Password)" || fail "the shipped initial password was not accepted"
locked || fail "accepting the password closed the lock window before Unlock"
press Unlock
wait_for 10 unlocked || fail "the second Unlock left the lock window up"

echo "Change the password on a new lock, unlock with it, quit"
lock_from_bar
press change
wait_for 10 shown "Change Password" || fail "change Password opened no dialog"
type_into "Change Password" "$shipped"
xdotool key alt+n
xdotool type --delay 30 "$chosen"
xdotool key alt+c
xdotool type --delay 30 "$chosen"
xdotool key Return
wait_for 10 gone "Change Password" || fail "the change was not accepted"
press Unlock
wait_for 10 shown Password || fail "Unlock opened no password dialog"
type_into Password "$chosen"
xdotool key Return
wait_for 10 gone Password || fail "the new password was not accepted"
press Unlock
wait_for 10 unlocked || fail "Unlock left the lock window up"
quit

stored=$(sed -n 's/^pass=//p' "$store")
echo "$stored" | grep -Eqx 'pbkdf2-sha256\$[0-9]+\$[0-9a-f]{32}\$[0-9a-f]{64}' || fail "\"pass\" is not hashed: '$stored'"
for secret in "$shipped" "$chosen"; do
    if grep -rqF "$secret" "$work/config" "$work/orvane.log"; then fail "a typed password was written in clear"; fi
done

echo "Second run: only the new password unlocks"
start_bar
lock_from_bar
press Unlock
wait_for 10 shown Password || fail "Unlock opened no password dialog"
type_into Password "$shipped"
xdotool key Return
refused "the old password"
type_into Password "$chosen"
click_ok_until_gone "$(window_named Password)" || fail "the new password was not accepted after a restart"
press Unlock
wait_for 10 unlocked || fail "Unlock left the lock window up"
quit
