#!/usr/bin/env bash
# A message of the bar open when the screen locks, with the real program on an X server of its own under icewm:
# the lock closes it, so the lock's Unlock answers at once, and it is shown again after the unlock.
# Usage: tst_e2e_lock_open_message.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xclip icewm timeout
icewm_pid=
trap '[ -z "$icewm_pid" ] || kill "$icewm_pid" 2>/dev/null || true; cleanup' EXIT
start_xvfb
private_program "$program"
password=e2e-secret
# The bar's terminal button starts a program that fails a second later, saying why.
printf '#!/bin/sh\nsleep 1\necho "the stand-in broke" >&2\nexit 3\n' >"$work/failing"
chmod +x "$work/failing"
printf '[Programs]\nsize=1\n1\\command=command.com\n1\\candidates=%s\n1\\missing=No terminal\n' "$work/failing" \
    >>"$work/bin/orvane-installation.ini"
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
start_bar

echo "A message open when the lock comes: closed, Unlock answers, shown again after the unlock"
xdotool mousemove --window "$bar" 24 $((menu + 185)) click 1
wait_for 15 message_shown || fail "the failing program's message did not come"
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock >"$work/out" 2>&1 ||
    fail "orvane --lock failed: $(cat "$work/out")"
locked || fail "orvane --lock ended before the screen was locked"
wait_for 5 eval '! message_shown' || fail "the message stayed open under the lock"
# Unlock answers at once: its password dialog comes, and goes again with Escape.
xdotool mousemove --window "$(lock_window)" 284 516 click 1
wait_for 3 shown Password || fail "Unlock did not answer at once with a message open before the lock"
wait_for 5 has_focus Password || fail "the password dialog does not have the keyboard"
xdotool key Escape
wait_for 5 gone Password || fail "Escape did not close the password dialog"
message_shown && fail "the message came back before the unlock"
unlock
expect_message "the stand-in broke"
quit
