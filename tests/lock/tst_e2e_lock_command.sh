#!/usr/bin/env bash
# The lock from the command line, with the real program on an X server of its own under icewm: --help,
# --version and a wrong option; "orvane --lock" with no copy running and with the bar up; a refusal told on
# standard error while another program holds the keyboard or only the mouse (the keyboard then given back); a
# program's failure that comes while locked told only after the unlock; and a second start while the password dialog is
# open, after which what is typed still reaches the dialog.
# Usage: tst_e2e_lock_command.sh ORVANE X_GRAB
set -euo pipefail
program=$1
x_grab=$2

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xclip icewm timeout "$x_grab"
start_xvfb
private_program "$program"
password=e2e-secret
# The bar's terminal button starts a program that fails a second later, saying why.
printf '#!/bin/sh\nsleep 1\necho "the stand-in broke" >&2\nexit 3\n' >"$work/failing"
chmod +x "$work/failing"
printf '[Programs]\nsize=1\n1\\command=command.com\n1\\candidates=%s\n1\\missing=No terminal\n' "$work/failing" \
    >>"$work/bin/orvane-installation.ini"
orvane() { XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" "$@"; }

echo "--help, --version and a wrong option"
orvane --help >"$work/out" 2>&1 || fail "--help ended with a failure: $(cat "$work/out")"
grep -q '^Usage: orvane' "$work/out" && grep -q -- '--lock' "$work/out" || fail "--help says: $(cat "$work/out")"
orvane --version >"$work/out" 2>&1 || fail "--version ended with a failure"
grep -Eqx 'orvane [0-9]+\.[0-9]+\.[0-9]+' "$work/out" || fail "--version says: $(cat "$work/out")"
status=0
orvane --lokc >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "a wrong option ended with $status"
grep -q '^Usage: orvane' "$work/err" && [ ! -s "$work/out" ] || fail "a wrong option said: $(cat "$work/out" "$work/err")"

icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

press_unlock() { xdotool mousemove --window "$(lock_window)" 284 516 click 1; }

echo "orvane --lock with no copy running starts the bar in the background and ends with 0 once locked"
status=0
orvane --lock >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "orvane --lock with no copy running ended with $status: $(cat "$work/out")"
find_bar_process || fail "no bar was started"
[ "$(ps -o comm= -p "$orvane_pid")" = orvane-bar ] || fail "the lock is not held by the bar: $orvane_pid"
locked || fail "orvane --lock with no copy running ended before the screen was locked"
bar=$(xdotool search --all --pid "$orvane_pid" --name '^Orvane$' | head -n1 || true)
[ -n "$bar" ] || fail "the bar is not there behind the lock"
unlock

# The password was hashed in a child process: the bar, resident all day, never maps libcrypto.
if grep -q libcrypto "/proc/$orvane_pid/maps"; then fail "the bar mapped libcrypto for the password"; fi

echo "orvane --lock with the bar up locks it and ends with 0 once locked"
status=0
orvane --lock >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "orvane --lock ended with $status: $(cat "$work/out")"
locked || fail "orvane --lock ended before the screen was locked"
[ "$(xdotool search --all --name '^Orvane$' | wc -l)" -ge 1 ] || fail "the bar went"

echo "A second start while the password dialog is open leaves the keyboard with the dialog"
press_unlock
wait_for 10 shown Password || fail "Unlock opened no password dialog"
wait_for 10 has_focus Password || fail "the password dialog does not have the keyboard"
orvane >"$work/out" 2>&1 || fail "the second start failed: $(cat "$work/out")"
sleep 0.5
has_focus Password || fail "the second start took the keyboard from the password dialog"
xdotool type --delay 30 "$password"
xdotool key Return
wait_for 20 gone Password || fail "the password typed after a second start did not reach the dialog"
press_unlock
wait_for 10 unlocked || fail "Unlock left the lock up after the second start"

echo "Enter after the current password alone sets no empty password"
orvane --lock >"$work/out" 2>&1 || fail "orvane --lock failed: $(cat "$work/out")"
xdotool mousemove --window "$(lock_window)" 340 516 click 1
wait_for 10 shown "Change Password" || fail "change Password opened no dialog"
wait_for 10 has_focus "Change Password" || fail "the change dialog does not have the keyboard"
xdotool type --delay 30 "$password"
xdotool key Return
expect_message "The new password is empty."
shown "Change Password" || fail "the change dialog went away with the refusal"
xdotool key Escape
wait_for 10 gone "Change Password" || fail "Escape did not close the change dialog"
unlock

echo "A program that fails just after the screen is locked is told only after the unlock"
xdotool mousemove --window "$bar" 24 $((36 + 185)) click 1
orvane --lock >"$work/out" 2>&1 || fail "orvane --lock failed: $(cat "$work/out")"
sleep 3
if message_shown; then fail "a message showed over the lock"; fi
unlock
expect_message "the stand-in broke"

# orvane --lock while a stand-in program (x_grab MODE) holds the keyboard or the mouse: it must end with 1 and
# the one-line reason, show no lock, and leave the keyboard free for everyone once the stand-in goes.
refused_while_held() {
    local mode=$1 held=$2 probe status=0
    "$x_grab" "$mode" >"$work/grab.out" &
    grab_pid=$!
    wait_for 10 grep -q held "$work/grab.out" || fail "the stand-in program did not take the $held"
    orvane --lock >"$work/out" 2>"$work/err" &
    local locking=$!
    # While it tries again for a while, the keyboard must stay free between its tries.
    sleep 0.5
    for _ in 1 2 3 4 5; do
        probe=$("$x_grab" probe | head -n1)
        [ "$probe" = "keyboard free" ] && break
        sleep 0.1
    done
    wait "$locking" || status=$?
    kill "$grab_pid"
    wait "$grab_pid" 2>/dev/null || true
    [ "$status" -eq 1 ] || fail "orvane --lock ended with $status although the $held was held"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "another program holds the $held" "$work/err" ||
        fail "orvane --lock said: $(cat "$work/err")"
    unlocked || fail "a lock that could not hold was shown"
    # With the pointer held elsewhere, a keyboard kept would be dead for every program, no lock being shown.
    [ "$mode" = hold ] || [ "$probe" = "keyboard free" ] ||
        fail "the keyboard stayed grabbed while the $held could not be: $probe"
}

echo "orvane --lock while another program holds the keyboard says why and ends with 1"
refused_while_held hold keyboard
echo "orvane --lock while another program holds only the mouse gives the keyboard back"
refused_while_held pointer mouse

quit
echo "1 passed, 0 failed"
