#!/usr/bin/env bash
# The lock and the login manager, with python3-dbusmock's logind on a private bus standing in for the system
# bus and the real program on an X server of its own: a sleep delay held from the start and let go only once
# the lock is up, a new one after waking, a lock that failed before sleep told after waking, the session's
# Lock and Unlock, LockedHint, BeforeSleep=false, and the session found by the program's process.
# Usage: tst_e2e_lock_login.sh ORVANE INSTALLATION_FILE X_GRAB
set -euo pipefail
program=$1
installation=$2
x_grab=$3

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
# shellcheck source=../support/login_session.sh
source "$(dirname "$0")/../support/login_session.sh"
need Xvfb xdotool xwininfo xclip dbus-daemon gdbus "$x_grab"
grab_pid=
trap 'if [ -n "$grab_pid" ]; then kill "$grab_pid" 2>/dev/null || true; fi; stop_login_bus; cleanup' EXIT
start_xvfb
shipped_program "$program" "$installation"

start_login_bus
start_mock_logind

echo "A sleep delay is held from the start"
start_bar
wait_for 10 holds_sleep_delay || fail "no sleep delay inhibitor was taken: $(held_inhibitors)"

echo "Before sleep: the delay is let go only once the lock is up"
# While another program holds the keyboard the lock cannot be up, so the delay must stay.
"$x_grab" hold >"$work/grab.log" 2>&1 &
grab_pid=$!
wait_for 10 grep -q held "$work/grab.log" || fail "the probe could not take the keyboard"
machine_sleeps true
sleep 1.5
holds_sleep_delay || fail "the delay was let go before the lock was up"
locked && fail "the lock came up although another program holds the keyboard"
kill "$grab_pid"
grab_pid=
wait_for 10 holds_no_inhibitor || fail "the delay was not let go once the lock was up: $(held_inhibitors)"
locked || fail "the delay was let go but the lock is not up"
wait_for 10 hint_is true || fail "LockedHint is $(session_hint) while the lock is up"

echo "After waking: a new delay; unlocked, LockedHint goes back"
machine_sleeps false
wait_for 10 holds_sleep_delay || fail "no new sleep delay after waking: $(held_inhibitors)"
unlock
wait_for 10 hint_is false || fail "LockedHint is $(session_hint) after the unlock"

echo "A lock that fails before sleep lets the machine sleep and is told after waking"
"$x_grab" hold >"$work/grab.log" 2>&1 &
grab_pid=$!
wait_for 10 grep -q held "$work/grab.log" || fail "the probe could not take the keyboard"
machine_sleeps true
wait_for 10 holds_no_inhibitor || fail "the delay was kept after the lock failed: $(held_inhibitors)"
locked && fail "the lock came up although another program holds the keyboard"
message_shown && fail "the failure was told before the machine woke"
kill "$grab_pid"
grab_pid=
machine_sleeps false
expect_message "The screen could not be locked: another program holds the keyboard."
wait_for 10 holds_sleep_delay || fail "no new sleep delay after waking: $(held_inhibitors)"

echo "The session's Lock and Unlock"
on_login_bus "$session" org.freedesktop.login1.Session.Lock >/dev/null
wait_for 10 locked || fail "the session's Lock signal did not lock the screen"
wait_for 10 hint_is true || fail "LockedHint is $(session_hint) while the lock is up"
on_login_bus "$session" org.freedesktop.login1.Session.Unlock >/dev/null
wait_for 10 unlocked || fail "the session's Unlock signal did not end the lock"
wait_for 10 hint_is false || fail "LockedHint is $(session_hint) after the session's Unlock"
quit
wait_for 10 holds_no_inhibitor || fail "the delay outlived the program: $(held_inhibitors)"

echo "BeforeSleep=false in the user's store: no delay, no lock before sleep"
printf '[Lock]\nBeforeSleep=false\n' >"$store"
start_bar
# Its session's Lock answered shows it has been talking to the login manager.
on_login_bus "$session" org.freedesktop.login1.Session.Lock >/dev/null
wait_for 10 locked || fail "the session's Lock signal did not lock the screen"
unlock
holds_no_inhibitor || fail "a sleep delay was taken although BeforeSleep=false: $(held_inhibitors)"
machine_sleeps true
sleep 3
locked && fail "the screen locked before sleep although BeforeSleep=false"
machine_sleeps false
quit
rm -f "$store"

echo "Without XDG_SESSION_ID the session is the one of the program's process"
unset XDG_SESSION_ID
on_login_bus $manager org.freedesktop.DBus.Mock.AddMethod org.freedesktop.login1.Manager GetSessionByPID u o \
    "ret = '$session'" >/dev/null
start_bar
on_login_bus "$session" org.freedesktop.login1.Session.Lock >/dev/null
wait_for 10 locked || fail "the Lock signal of the process's session did not lock the screen"
unlock
quit
