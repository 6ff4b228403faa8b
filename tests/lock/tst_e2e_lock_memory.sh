#!/usr/bin/env bash
# What the bar keeps of a typed password once it has been checked: nothing. The real program under icewm:
# the password changed in "Change Password", the screen unlocked twice with the new one, then a core image of
# the running bar (gdb's gcore) searched for the new password as UTF-8, UTF-16 (Qt's strings) and hex (the
# requests to the password child). The installation's initial password, which the bar reads from its file,
# is a different one.
# Usage: tst_e2e_lock_memory.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop icewm gcore python3
start_xvfb
start_icewm
private_program "$program"
start_bar

echo "The password changed, then two unlocks with the new one"
chosen=Typed-Only-7319
lock_by_command
press change
wait_for 10 shown "Change Password" || fail "change Password opened no dialog"
type_into "Change Password" e2e-secret
xdotool key alt+n
xdotool type --delay 30 "$chosen"
xdotool key alt+c
xdotool type --delay 30 "$chosen"
xdotool key Return
wait_for 20 gone "Change Password" || fail "the change was not accepted"
press Unlock
wait_for 10 shown Password || fail "Unlock opened no password dialog"
password=$chosen
for round in 1 2; do
    [ "$round" = 1 ] || { lock_by_command; press Unlock; }
    wait_for 10 shown Password || fail "Unlock opened no password dialog"
    type_into Password "$chosen"
    xdotool key Return
    wait_for 20 gone Password || fail "the new password was not accepted"
    press Unlock
    wait_for 10 unlocked || fail "Unlock left the lock window up"
done

echo "No copy of it in the bar's memory"
gcore -o "$work/core" "$orvane_pid" >"$work/gcore.log" 2>&1 || fail "gcore failed: $(tail -n3 "$work/gcore.log")"
python3 - "$work/core.$orvane_pid" "$chosen" <<'PY' || fail "the bar keeps the typed password"
import sys
image = open(sys.argv[1], "rb").read()
password = sys.argv[2].encode()
found = {name: image.count(form) for name, form in
         (("UTF-8", password), ("UTF-16", sys.argv[2].encode("utf-16-le")), ("hex", password.hex().encode()))}
print("copies found:", found)
sys.exit(1 if any(found.values()) else 0)
PY
quit
echo "1 passed, 0 failed"
