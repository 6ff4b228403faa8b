#!/usr/bin/env bash
# A login manager that comes after the bar, and one that restarts: the real program under icewm on an X server
# of its own, python3-dbusmock's logind on a private bus. Each time the manager appears, the bar holds a sleep
# delay again, locks on PrepareForSleep and lets the delay go once locked; the new manager is told LockedHint.
# Usage: tst_e2e_lock_login_returns.sh ORVANE INSTALLATION_FILE
set -euo pipefail
program=$1
installation=$2

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xclip icewm dbus-daemon gdbus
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
icewm_pid=
trap 'for p in "$mock_pid" "$icewm_pid" "$bus_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done; cleanup' EXIT
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
shipped_program "$program" "$installation"

dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
bus_pid=$!
wait_for 10 test -s "$work/bus" || fail "the private bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS
DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/bus")
export XDG_SESSION_ID=c1
manager=/org/freedesktop/login1
session=/org/freedesktop/login1/session/c1

on_login_bus() { # object path, method, arguments...
    local path=$1 method=$2
    shift 2
    gdbus call --address "$DBUS_SYSTEM_BUS_ADDRESS" --dest org.freedesktop.login1 --object-path "$path" \
        --method "$method" "$@"
}
# The mock logind with this session on it; a new one after the last has ended.
start_mock() {
    "$mock_python" -m dbusmock --template logind >>"$work/mock.log" 2>&1 &
    mock_pid=$!
    wait_for 20 eval 'on_login_bus $manager org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1' ||
        fail "the mock logind did not start"
    [ "$(on_login_bus $manager org.freedesktop.DBus.Mock.AddSession c1 seat0 "$(id -u)" user true)" = "('$session',)" ] ||
        fail "the mock made no session"
}
stop_mock() {
    kill "$mock_pid"
    wait "$mock_pid" 2>/dev/null || true
    mock_pid=
}
held_inhibitors() { on_login_bus $manager org.freedesktop.login1.Manager.ListInhibitors; }
holds_sleep_delay() {
    held_inhibitors | grep -qF "('sleep', 'Orvane', 'Lock the screen before the machine sleeps', 'delay'"
}
holds_no_inhibitor() { [ "$(held_inhibitors)" = '(@a(ssssuu) [],)' ]; }
machine_sleeps() { on_login_bus $manager org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Manager \
    PrepareForSleep b "[<$1>]" >/dev/null; }
session_hint() { on_login_bus $session org.freedesktop.DBus.Properties.Get org.freedesktop.login1.Session LockedHint; }

# What a manager that has just appeared must see: a delay, a lock before sleep, the delay let go once locked,
# LockedHint, and a new delay after waking and unlocking.
sleep_locks() {
    wait_for 10 holds_sleep_delay || fail "$1: no sleep delay was taken: $(held_inhibitors)"
    machine_sleeps true
    wait_for 10 locked || fail "$1: PrepareForSleep did not lock the screen"
    wait_for 10 holds_no_inhibitor || fail "$1: the delay was not let go once locked: $(held_inhibitors)"
    wait_for 10 eval '[ "$(session_hint)" = "(<true>,)" ]' || fail "$1: LockedHint is $(session_hint) while locked"
    machine_sleeps false
    wait_for 10 holds_sleep_delay || fail "$1: no new sleep delay after waking: $(held_inhibitors)"
    unlock
}

echo "The login manager comes after the bar"
start_bar
sleep 1
start_mock
sleep_locks "a manager that came after the bar"

echo "The login manager restarts"
stop_mock
start_mock
sleep_locks "a restarted manager"

echo "The login manager restarts while the screen is locked: it is told LockedHint"
machine_sleeps true
wait_for 10 locked || fail "PrepareForSleep did not lock the screen"
stop_mock
start_mock
wait_for 10 eval '[ "$(session_hint)" = "(<true>,)" ]' ||
    fail "a manager restarted while locked was told LockedHint $(session_hint)"
wait_for 10 holds_sleep_delay || fail "no sleep delay after a restart during sleep: $(held_inhibitors)"
unlock
quit
