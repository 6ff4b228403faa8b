#!/usr/bin/env bash
# One running copy per user and display, with the real program under a window manager on an X server of its
# own: a second start brings the hidden bar back and ends at once without a second bar; a second start while
# the first copy is hung says so and ends without touching the store; a copy killed outright leaves nothing
# that stops the next start; closing the one bar keeps what was stored.
# Usage: tst_e2e_one_copy.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool xprop icewm timeout
start_xvfb

private_program "$program"
printf '[Settings]\nind=1\n0=cmd-a\n1=Alpha\n' >"$store"

icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

bars() { xdotool search --onlyvisible --name '^Orvane$' 2>/dev/null | wc -l; }
menu=36
hide_bar() {
    xdotool mousemove --window "$bar" 24 $((menu + 468)) click 1
    wait_for 10 iconic || fail "Hide Toolbar did not minimize the bar"
}

echo "A second start brings the hidden bar back and ends"
start_bar
wait_for 10 test -s "$store" || fail "the store is gone"
hide_bar
before=$(cat "$store")
status=0
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 20 "$work/bin/orvane" >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$work/second.log")"
wait_for 10 eval '! iconic' || fail "the second start did not bring the bar back"
[ "$(bars)" -eq 1 ] || fail "$(bars) bars are on the screen"
[ "$(cat "$store")" = "$before" ] || fail "the second start changed the store"

echo "A second start while the first copy is hung says so and ends without touching the store"
kill -STOP "$orvane_pid"
XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >"$work/second.log" 2>&1 &
second_pid=$!
started=$SECONDS
box=
wait_for 20 eval 'box=$(xdotool search --all --onlyvisible --pid "$second_pid" --name "^Orvane\$" | head -n1); [ -n "$box" ]' ||
    fail "the second start showed no message while the first copy was hung"
[ $((SECONDS - started)) -ge 1 ] || fail "the second start gave up on the first copy at once"
xdotool windowactivate --sync "$box" key Return
status=0
wait_for 10 eval '! kill -0 "$second_pid" 2>/dev/null' || fail "the second start did not end after its message"
wait "$second_pid" || status=$?
[ "$status" -ne 0 ] || fail "the second start ended with status 0 without handing over"
[ "$(cat "$store")" = "$before" ] || fail "the second start changed the store"
kill -CONT "$orvane_pid"

echo "Closing the one bar keeps the stored table and password"
xdotool windowactivate --sync "$bar"
xdotool mousemove --window "$bar" 20 $((menu + 352)) click 1
wait_for 20 ended || fail "the exit picture did not end the program"
wait "$orvane_pid" || fail "the program ended with a failure status"
orvane_pid=
[ "$(stored ind)/$(stored 0)/$(stored 1)" = "1/cmd-a/Alpha" ] || fail "the table is now: $(cat "$store")"
stored pass | grep -Eqx 'pbkdf2-sha256\$600000\$[0-9a-f]{32}\$[0-9a-f]{64}' || fail "pass is '$(stored pass)'"

echo "A copy killed outright does not stop the next start"
start_bar
kill -KILL "$orvane_pid"
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
start_bar
[ "$(bars)" -eq 1 ] || fail "$(bars) bars are on the screen"
xdotool mousemove --window "$bar" 20 $((menu + 352)) click 1
wait_for 20 ended || fail "the exit picture did not end the program"
wait "$orvane_pid" || fail "the program ended with a failure status"
orvane_pid=
echo "1 passed, 0 failed"
