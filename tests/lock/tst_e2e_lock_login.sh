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
need Xvfb xdotool xwininfo xclip dbus-daemon gdbus "$x_grab"
# Debian's python3, which has the mock, may stand behind another python3 on the search path.
mock_python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import dbusmock' 2>/dev/null; then
        mock_python=$candidate
        break
    fi
done
[ -n "$mock_python" ] || fail "missing python3-dbusmock (tools/setup.sh test installs it)"

bus_pid=
mock_pid=
grab_pid=
trap 'for p in "$grab_pid" "$mock_pid" "$bus_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done; cleanup' EXIT
start_xvfb
shipped_program "$program" "$installation"

dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
bus_pid=$!
wait_for 10 test -s "$work/bus" || fail "the private bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS
DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/bus")
"$mock_python" -m dbusmock --template logind >"$work/mock.log" 2>&1 &
mock_pid=$!

login1() { # object path, method, arguments...
    local path=$1 method=$2
    shift 2
    gdbus call --address "$DBUS_SYSTEM_BUS_ADDRESS" --dest org.freedesktop.login1 --object-path "$path" \
        --method "$method" "$@"
}
manager=/org/freedesktop/login1
wait_for 20 eval 'login1 $manager org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1' || fail "the mock logind did not start"
session=$(login1 $manager org.freedesktop.DBus.Mock.AddSession c1 seat0 "$(id -u)" user true |
    sed -n "s/^('\(.*\)',)$/\1/p")
[ "$session" = /org/freedesktop/login1/session/c1 ] || fail "the mock made no session: '$session'"
export XDG_SESSION_ID=c1

inhibitors() { login1 $manager org.freedesktop.login1.Manager.ListInhibitors; }
delay_held() { inhibitors | grep -qF "('sleep', 'Orvane', 'Lock the screen before the machine sleeps', 'delay'"; }
no_inhibitor() { [ "$(inhibitors)" = '(@a(ssssuu) [],)' ]; }
sleep_signal() { login1 $manager org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Manager \
    PrepareForSleep b "[<$1>]" >/dev/null; }
locked_hint() { login1 "$session" org.freedesktop.DBus.Properties.Get org.freedesktop.login1.Session LockedHint; }
hint_is() { [ "$(locked_hint)" = "(<$1>,)" ]; }

echo "A sleep delay is held from the start"
start_bar
wait_for 10 delay_held || fail "no sleep delay inhibitor was taken: $(inhibitors)"

echo "Before sleep: the delay is let go only once the lock is up"
# While another program holds the keyboard the lock cannot be up, so the delay must stay.
"$x_grab" hold >"$work/grab.log" 2>&1 &
grab_pid=$!
wait_for 10 grep -q held "$work/grab.log" || fail "the probe could not take the keyboard"
sleep_signal true
sleep 1.5
delay_held || fail "the delay was let go before the lock was up"
locked && fail "the lock came up although another program holds the keyboard"
kill "$grab_pid"
grab_pid=
wait_for 10 no_inhibitor || fail "the delay was not let go once the lock was up: $(inhibitors)"
locked || fail "the delay was let go but the lock is not up"
wait_for 10 hint_is true || fail "LockedHint is $(locked_hint) while the lock is up"

echo "After waking: a new delay; unlocked, LockedHint goes back"
sleep_signal false
wait_for 10 delay_held || fail "no new sleep delay after waking: $(inhibitors)"
unlock
wait_for 10 hint_is false || fail "LockedHint is $(locked_hint) after the unlock"

echo "A lock that fails before sleep lets the machine sleep and is told after waking"
"$x_grab" hold >"$work/grab.log" 2>&1 &
grab_pid=$!
wait_for 10 grep -q held "$work/grab.log" || fail "the probe could not take the keyboard"
sleep_signal true
wait_for 10 no_inhibitor || fail "the delay was kept after the lock failed: $(inhibitors)"
locked && fail "the lock came up although another program holds the keyboard"
message_shown && fail "the failure was told before the machine woke"
kill "$grab_pid"
grab_pid=
sleep_signal false
expect_message "The screen could not be locked: another program holds the keyboard."
wait_for 10 delay_held || fail "no new sleep delay after waking: $(inhibitors)"

echo "The session's Lock and Unlock"
login1 "$session" org.freedesktop.login1.Session.Lock >/dev/null
wait_for 10 locked || fail "the session's Lock signal did not lock the screen"
wait_for 10 hint_is true || fail "LockedHint is $(locked_hint) while the lock is up"
login1 "$session" org.freedesktop.login1.Session.Unlock >/dev/null
wait_for 10 unlocked || fail "the session's Unlock signal did not end the lock"
wait_for 10 hint_is false || fail "LockedHint is $(locked_hint) after the session's Unlock"
quit
wait_for 10 no_inhibitor || fail "the delay outlived the program: $(inhibitors)"

echo "BeforeSleep=false in the user's store: no delay, no lock before sleep"
printf '[Lock]\nBeforeSleep=false\n' >"$store"
start_bar
# Its session's Lock answered shows it has been talking to the login manager.
login1 "$session" org.freedesktop.login1.Session.Lock >/dev/null
wait_for 10 locked || fail "the session's Lock signal did not lock the screen"
unlock
no_inhibitor || fail "a sleep delay was taken although BeforeSleep=false: $(inhibitors)"
sleep_signal true
sleep 3
locked && fail "the screen locked before sleep although BeforeSleep=false"
sleep_signal false
quit
rm -f "$store"

echo "Without XDG_SESSION_ID the session is the one of the program's process"
unset XDG_SESSION_ID
login1 $manager org.freedesktop.DBus.Mock.AddMethod org.freedesktop.login1.Manager GetSessionByPID u o \
    "ret = '$session'" >/dev/null
start_bar
login1 "$session" org.freedesktop.login1.Session.Lock >/dev/null
wait_for 10 locked || fail "the Lock signal of the process's session did not lock the screen"
unlock
quit
