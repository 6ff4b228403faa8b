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
# shellcheck source=../support/login_session.sh
source "$(dirname "$0")/../support/login_session.sh"
need Xvfb xdotool xwininfo xprop xclip icewm dbus-daemon gdbus
icewm_pid=
trap 'stop_login_bus; cleanup' EXIT
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
shipped_program "$program" "$installation"

start_login_bus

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
start_mock_logind
sleep_locks "a manager that came after the bar"

echo "The login manager restarts"
stop_mock_logind
start_mock_logind
sleep_locks "a restarted manager"

echo "The login manager restarts while the screen is locked: it is told LockedHint"
machine_sleeps true
wait_for 10 locked || fail "PrepareForSleep did not lock the screen"
stop_mock_logind
start_mock_logind
wait_for 10 eval '[ "$(session_hint)" = "(<true>,)" ]' ||
    fail "a manager restarted while locked was told LockedHint $(session_hint)"
wait_for 10 holds_sleep_delay || fail "no sleep delay after a restart during sleep: $(held_inhibitors)"
unlock
quit
