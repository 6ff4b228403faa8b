#!/usr/bin/env bash
# The first lock with its password child stopped (SIGSTOP) as soon as the bar starts it: "orvane --lock" ends
# at once with the reason, the bar's windows answer meanwhile, and the next lock, with a child that runs, covers
# the screen. The real program on an X server of its own under icewm.
# Usage: tst_e2e_lock_stopped_child.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop icewm timeout
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
private_program "$program"
password=e2e-secret
start_bar

# Stops every child the bar starts, for as long as $work/stopping exists; read with builtins only, to be quick
# enough for a child that starts in a few milliseconds.
touch "$work/stopping"
(
    kid=
    while [ -e "$work/stopping" ]; do
        read -r kid _ <"/proc/$orvane_pid/task/$orvane_pid/children" 2>/dev/null || true
        if [ -n "$kid" ]; then kill -STOP "$kid" 2>/dev/null || true; fi
    done
) &
stopper_pid=$!

echo "The first lock with the child stopped"
status=0
start=$SECONDS
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock >"$work/out" 2>"$work/err" ||
    status=$?
rm -f "$work/stopping"
wait "$stopper_pid" || true
[ "$status" -eq 1 ] || fail "orvane --lock ended with $status, not 1: $(cat "$work/out" "$work/err")"
grep -q "stopped by a signal" "$work/err" || fail "orvane --lock did not say the child was stopped: $(cat "$work/err")"
[ $((SECONDS - start)) -lt 5 ] || fail "orvane --lock took $((SECONDS - start)) s to tell a stopped child"
unlocked || fail "the screen was locked with no way to check a password"

echo "The next lock, with a child that runs"
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock >"$work/out" 2>"$work/err" ||
    fail "the second orvane --lock failed: $(cat "$work/err")"
wait_for 10 locked || fail "the second lock did not cover the screen"
unlock
quit
