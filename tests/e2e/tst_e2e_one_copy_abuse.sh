#!/usr/bin/env bash
# The one-copy socket against a misbehaving local program, with the real program under icewm and 1024
# descriptors, as a desktop session gives: half requests closed at once and a thousand connections held open
# leave the bar idle (its CPU time is read from /proc) and its descriptors few, while a real second start still
# hands over and the screen still locks from the command line and unlocks with the password.
# Usage: tst_e2e_one_copy_abuse.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=../lock/lock_session.sh
source "$(dirname "$0")/../lock/lock_session.sh"
need Xvfb xdotool xwininfo xprop icewm timeout python3
start_xvfb
private_program "$program"
password=e2e-secret
private_runtime_folder

start_icewm

XDG_CONFIG_HOME="$work/config" HOME="$work" bash -c 'ulimit -n 1024 && exec "$0"' "$work/bin/orvane" \
    >>"$work/orvane.log" 2>&1 &
orvane_pid=$!
wait_for 30 eval 'bar=$(xdotool search --all --onlyvisible --pid "$orvane_pid" --name "^Orvane\$" 2>/dev/null | head -n1)
                  [ -n "$bar" ]' || fail "no bar appeared"
wait_for 10 test -S "$socket" || fail "the bar does not listen on $socket"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$orvane_pid/stat"; }
descriptors() { find "/proc/$orvane_pid/fd" -mindepth 1 | wc -l; }

echo "Half requests closed at once, then a thousand connections held open"
python3 - "$socket" >"$work/abuse.log" 2>&1 <<'PY' &
import socket, sys, time
path = sys.argv[1]
for _ in range(50):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    s.sendall(b"act")
    s.close()
held, refused = [], 0
for _ in range(1000):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(path)
        held.append(s)
    except OSError:
        refused += 1
        s.close()
print(f"held {len(held)}, refused {refused}", flush=True)
time.sleep(600)
PY
abuser=$!
wait_for 30 grep -q '^held' "$work/abuse.log" || { kill "$abuser"; fail "the abusing client did not get going: $(cat "$work/abuse.log")"; }
sleep 1
before=$(cpu_ticks)
sleep 3
spent=$(($(cpu_ticks) - before))
open=$(descriptors)
echo "bar: $spent CPU ticks in 3 s, $open descriptors open; client: $(cat "$work/abuse.log")"
[ "$spent" -lt 30 ] || { kill "$abuser"; fail "the bar spent $spent CPU ticks in 3 seconds while idle"; }
[ "$open" -lt 100 ] || { kill "$abuser"; fail "the bar holds $open descriptors"; }

echo "A second start still hands over, and the lock still comes and goes"
status=0
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 20 "$work/bin/orvane" >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { kill "$abuser"; fail "the second start ended with $status: $(cat "$work/second.log")"; }
[ "$(xdotool search --all --onlyvisible --name '^Orvane$' | wc -l)" -eq 1 ] || { kill "$abuser"; fail "a second bar"; }
status=0
XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock >"$work/lock.log" 2>&1 || status=$?
kill "$abuser"
wait "$abuser" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "orvane --lock ended with $status: $(cat "$work/lock.log")"
locked || fail "orvane --lock ended before the screen was locked"
unlock

quit
echo "1 passed, 0 failed"
