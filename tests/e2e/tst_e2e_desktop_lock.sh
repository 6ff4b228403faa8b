#!/usr/bin/env bash
# The lock handed to the desktop's own locker where the compositor offers no session lock: weston with XWayland,
# python3-dbusmock's logind on a private bus standing in for the system bus, and a stand-in for
# the desktop's locker that answers the session's Lock signal by setting its LockedHint. `orvane --lock` with
# no copy running and with the bar up asks for the session lock and counts it locked only on the hint, with no
# cover of its own; with no one answering it ends with 1 and the reason, and the lock button says the same in a
# message. Orvane never sets the hint itself here. Weston runs in a window on an X server of its own (its X11
# backend), not headless: headless weston gives XWayland a seat without a pointer, and XWayland 22 aborts on
# the first pointer move xdotool makes.
# Usage: tst_e2e_desktop_lock.sh ORVANE INSTALLATION_FILE
set -euo pipefail
program=$1
installation=$2
stand_in="$(cd "$(dirname "$0")/../support" && pwd)/desktop_locker.py"

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=../lock/lock_session.sh
source "$(dirname "$0")/../lock/lock_session.sh"
# shellcheck source=../support/login_session.sh
source "$(dirname "$0")/../support/login_session.sh"
need Xvfb weston Xwayland xdotool xwininfo xclip dbus-daemon gdbus timeout "$stand_in"
weston_pid=
locker_pid=
trap 'for p in "$locker_pid" "$weston_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done
      stop_login_bus; cleanup' EXIT

shipped_program "$program" "$installation"
start_xvfb
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

start_login_bus
start_mock_logind

hint_reads() { [ "$(session_hint)" = "(<$1>,)" ]; }
# The desktop unlocking its session.
desktop_unlocks() { on_login_bus "$session" org.freedesktop.login1.Session.SetLockedHint false >/dev/null; }
start_locker() { # options of the stand-in
    if [ -n "$locker_pid" ]; then kill "$locker_pid" 2>/dev/null || true; fi
    "$mock_python" "$stand_in" "$session" "$@" >"$work/locker.log" 2>&1 &
    locker_pid=$!
    wait_for 10 grep -qx ready "$work/locker.log" || fail "the stand-in locker did not start: $(cat "$work/locker.log")"
}
asks() { grep -cx asked "$work/locker.log" || true; }
now_ms() { date +%s%3N; }
# No window of Orvane's covers the screen, now and a moment later: a cover may come late.
expect_no_cover() {
    unlocked || fail "a lock window of Orvane's covers the screen $1"
    sleep 1
    unlocked || fail "a lock window of Orvane's covers the screen a second $1"
}

weston --backend=x11-backend.so --use-pixman --xwayland --socket=orvane-wayland --width=1280 --height=1024 \
    --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!
wait_for 30 eval 'grep -q "xserver listening on display" "$work/weston.log" 2>/dev/null' || {
    sed 's/^/weston: /' "$work/weston.log" >&2 || true
    fail "weston did not start XWayland"
}
export WAYLAND_DISPLAY=orvane-wayland DISPLAY
DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | tail -n1)

reason="The screen is not locked: this desktop offers programs no secure screen lock, and its own locker did not answer. Lock with the desktop's own lock."
orvane_cli() { XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" "$@"; }

echo "With no Orvane running, orvane --lock starts the bar, which asks the desktop's locker"
start_locker --delay 1
status=0
orvane_cli --lock >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "orvane --lock with no Orvane running ended with $status: $(cat "$work/out")"
hint_reads true || fail "orvane --lock ended with 0 before the session's LockedHint turned true"
find_bar_process && bar=$(bar_window) && [ -n "$bar" ] || fail "no bar appeared"
[ "$(asks)" -eq 1 ] || fail "the desktop's locker was asked $(asks) times, not once"
expect_no_cover "after the session was locked"
desktop_unlocks

echo "With the bar up, orvane --lock ends with 0 once the session's LockedHint is true"
start_locker --delay 1.5
started=$(now_ms)
status=0
orvane_cli --lock >"$work/out" 2>&1 || status=$?
took=$(($(now_ms) - started))
[ "$status" -eq 0 ] || fail "orvane --lock ended with $status: $(cat "$work/out")"
hint_reads true || fail "orvane --lock ended with 0 while the session's LockedHint is false"
[ "$took" -ge 1400 ] || fail "orvane --lock ended after $took ms, before the desktop's locker had answered"
[ "$(asks)" -eq 1 ] || fail "the desktop's locker was asked $(asks) times, not once"
expect_no_cover "after orvane --lock"
desktop_unlocks

echo "With no one answering, orvane --lock ends with 1 and says why in one line, with no cover"
start_locker --never
started=$(now_ms)
status=0
orvane_cli --lock >"$work/out" 2>"$work/err" || status=$?
took=$(($(now_ms) - started))
[ "$status" -eq 1 ] || fail "orvane --lock ended with $status with no one answering: $(cat "$work/out" "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -qF "$reason" "$work/err" ||
    fail "orvane --lock said after $took ms: '$(cat "$work/err")'"
[ "$took" -ge 4500 ] || fail "orvane --lock gave up after $took ms, before the desktop's locker had its time"
[ "$(asks)" -eq 1 ] || fail "the desktop's locker was asked $(asks) times, not once"
hint_reads false || fail "the session's LockedHint is true although nobody locked"
expect_no_cover "with no one answering"

echo "The bar's lock button says the same in a message, with no cover"
xdotool mousemove --window "$bar" 24 $((menu + 224)) click 1
expect_message "$reason"
hint_reads false || fail "the session's LockedHint is true although nobody locked"
expect_no_cover "after the lock button with no one answering"

echo "The bar's lock button with the desktop's locker answering: the session locked, no message, no cover"
start_locker
xdotool mousemove --window "$bar" 24 $((menu + 224)) click 1
wait_for 15 hint_reads true || fail "the lock button did not lock the session"
expect_no_cover "after the lock button"
message_shown && fail "a message came although the session was locked"
desktop_unlocks
quit
echo "PASS"
