#!/usr/bin/env bash
# Starts that come together, with no copy running, on the real program under icewm: two and then ten
# "orvane --lock" at once each end with 0 once the screen is locked, by one bar; a lock request sent on the
# one-copy socket while the bar is still starting is answered by a lock that is up, not refused; five plain
# starts at once leave one bar.
# Usage: tst_e2e_lock_simultaneous.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop icewm timeout python3
start_xvfb
private_program "$program"
password=e2e-secret
private_runtime_folder

start_icewm

# The processes that show a window titled "Orvane" on this display, one a line.
bar_processes() {
    local w
    for w in $(xdotool search --all --name '^Orvane$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_PID | awk '/=/ {print $NF}'
    done | sort -u
}
# Ends the one bar and waits until no window of it is left.
quit_bar() {
    find_bar_process || fail "no bar to quit"
    bar=$(bar_window)
    quit
    wait_for 20 eval '[ -z "$(bar_processes)" ]' || fail "the bar did not end"
}

# COUNT "orvane --lock" at once: each must end with 0, and one bar holds the lock.
locks_at_once() {
    local count=$1 i pids=() status
    for ((i = 0; i < count; i++)); do
        XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 60 "$work/bin/orvane" --lock \
            >"$work/lock$i.out" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        [ "$status" -eq 0 ] || fail "one of $count orvane --lock at once ended with $status: $(cat "$work/lock$i.out")"
    done
    [ "$(bar_processes | wc -l)" -eq 1 ] || fail "$count orvane --lock at once left the bars $(bar_processes | xargs)"
    find_bar_process
    locked || fail "$count orvane --lock at once ended with 0, but the screen is not locked"
    unlock
    quit_bar
}

echo "Two orvane --lock at once with no copy running"
locks_at_once 2
echo "Ten orvane --lock at once with no copy running"
locks_at_once 10

echo "A lock request on the socket while the bar starts is answered once the lock is up"
XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
orvane_pid=$!
orvane_background=
reply=$(python3 - "$socket" <<'PY'
import socket, sys, time
deadline = time.monotonic() + 30
while True:
    try:
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.connect(sys.argv[1])
        break
    except OSError:
        client.close()
        if time.monotonic() > deadline:
            sys.exit("the socket never took a connection")
        time.sleep(0.002)
client.sendall(b"lock\n")
client.settimeout(30)
reply = b""
while not reply.endswith(b"\n"):
    part = client.recv(1024)
    if not part:
        break
    reply += part
print(reply.decode().strip())
PY
)
[ "$reply" = locked ] || fail "a lock request during the start was answered: $reply"
locked || fail "the bar answered 'locked' to a request during its start, but no lock is up"
unlock
quit_bar

echo "Five plain starts at once leave one bar"
for i in 1 2 3 4 5; do
    XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 60 "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
done
wait_for 30 eval '[ "$(bar_processes | wc -l)" -ge 1 ]' || fail "five starts at once showed no bar"
sleep 3
[ "$(bar_processes | wc -l)" -eq 1 ] || fail "five starts at once left the bars $(bar_processes | xargs)"
quit_bar
echo "1 passed, 0 failed"
