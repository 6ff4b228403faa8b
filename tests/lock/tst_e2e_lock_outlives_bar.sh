#!/usr/bin/env bash
# The X11 lock outlives the bar, under icewm with python3-dbusmock's logind: the bar killed while locked (by
# SIGSEGV, then by SIGKILL) leaves the keyboard and the pointer held without a moment's gap for a program that
# tries for them every 5 ms, the screen covered and LockedHint true; the bar comes back locked by itself, and
# its own password by real keys unlocks, sets LockedHint false and ends the guard. Keys typed while no bar is
# there reach no other program, even one given the keyboard's focus. A stopped bar changes nothing, and so do
# other programs of the user's that talk to the guard's socket. With the bar and the guard both killed, a bar started again finds LockedHint true and locks.
# Usage: tst_e2e_lock_outlives_bar.sh ORVANE INSTALLATION_FILE X_GRAB
set -euo pipefail
program=$1
installation=$2
x_grab=$3
checker="$(dirname "$0")/covered.py"

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
# shellcheck source=../support/login_session.sh
source "$(dirname "$0")/../support/login_session.sh"
need Xvfb xdotool xwininfo xprop xev import convert python3 icewm pgrep dbus-daemon gdbus "$x_grab"
sampler_pid=
other_pid=
# The bar the guard starts again and the guard itself are no children of the script: ended by their ids.
end_strays() {
    local pid
    for pid in "$sampler_pid" "$other_pid" $(guard_pids) "$orvane_pid"; do
        if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    done
}
trap 'end_strays; stop_login_bus; cleanup' EXIT
# A bar killed by SIGSEGV leaves no core file behind.
ulimit -c 0

monitors=(1280x1024+0+0)
start_xvfb
start_icewm
# The guard's socket lies there, beside the one-copy socket.
private_runtime_folder
shipped_program "$program" "$installation"
# Another program that shows every key its window gets.
xev -event keyboard -name "another program" >"$work/xev.log" 2>&1 &
other_pid=$!
wait_for 20 shown "another program" || fail "the other program's window did not come up"
other=$(window_named "another program")
start_login_bus
start_mock_logind

# The guard of this script's program, by the path it was started from; the bar the guard started again.
guard_pids() { pgrep -f -- "^$work/bin/orvane-lock-guard " || true; }
no_guard() { [ -z "$(guard_pids)" ]; }
restarted_bar() { pgrep -x -f -- "$work/bin/orvane-bar --lock" || true; }

# The guard's socket, from its command line.
guard_socket() { ps -o args= -p "$(guard_pids)" | awk '{print $2}'; }
# Peers on the guard's socket that are not the bar: one that says the lock has ended, one that sends too much,
# one that asks to be served as a bar, a crowd that says nothing and stays. The lock must hold through all.
hostile_peers() {
    python3 - "$(guard_socket)" <<'EOF_PEERS'
import socket, sys, time
kept = []
for data in (b"unlocked\n", b"x" * 100000, b"lock 0 1\nunlocked\n", b"held 1\n") + (b"",) * 8:
    peer = socket.socket(socket.AF_UNIX)
    peer.connect(sys.argv[1])
    try:
        peer.sendall(data)
    except OSError:
        pass
    kept.append(peer)
time.sleep(0.5)
EOF_PEERS
}
expect_held() {
    [ "$("$x_grab" probe)" = $'keyboard taken\npointer taken' ] || fail "$1: the keyboard or the pointer is free"
}

# Every pixel of the screen in one colour but for the lock's picture (covered.py), a point beyond the picture
# giving it; prints the colour. The argument names the screenshot.
screen_colour() {
    import -window root "$work/$1.png" || fail "no screenshot could be taken"
    # Kept in the folder ORVANE_E2E_SHOTS names, if it is set, for a person to look at.
    if [ -n "${ORVANE_E2E_SHOTS:-}" ]; then cp "$work/$1.png" "$ORVANE_E2E_SHOTS/$(basename "$0" .sh)-$1.png"; fi
    convert "$work/$1.png" "$work/$1.ppm"
    python3 "$checker" "$work/$1.ppm" 900,700 "${monitors[@]}"
}

echo "Before the lock the desktop shows, and the check says so"
start_bar
if screen_colour desktop >"$work/check.log"; then fail "the unlocked desktop passes for covered: $(cat "$work/check.log")"; fi

round() {
    local signal=$1 guard cover_colour sample tries standing
    echo "A lock guard stands by before the lock, holding nothing; locked, then the bar killed by SIG$signal"
    wait_for 10 eval '[ -n "$(guard_pids)" ]' || fail "no lock guard stands by for the next lock"
    standing=$(guard_pids)
    [ "$("$x_grab" probe)" = $'keyboard free\npointer free' ] ||
        fail "the lock guard standing by holds the keyboard or the pointer: $("$x_grab" probe | xargs)"
    click_bar 24 224
    wait_for 10 locked || fail "the bar's lock button did not cover the screen"
    wait_for 10 hint_is true || fail "LockedHint is $(session_hint) while the lock is up"
    wait_for 10 eval '[ -n "$(guard_pids)" ]' || fail "no lock guard runs while the screen is locked"
    guard=$(guard_pids)
    [ "$(wc -w <<<"$guard")" -eq 1 ] || fail "more than one lock guard runs: $guard"
    [ "$guard" = "$standing" ] || fail "the lock was not taken by the guard standing by"
    screen_colour "locked-$signal" >"$work/check.log" || fail "the lock does not cover the screen: $(cat "$work/check.log")"
    cover_colour=$(ps -o args= -p "$guard" | awk '{print $4}')

    echo "Other programs on the guard's socket change nothing"
    hostile_peers || fail "the peers could not talk to the guard's socket"
    expect_held "with other programs on the guard's socket"
    [ "$(guard_pids)" = "$guard" ] || fail "the guard went with other programs on its socket"
    locked || fail "the lock went with other programs on the guard's socket"

    echo "A stopped bar changes nothing"
    kill -STOP "$orvane_pid"
    sleep 2
    [ -z "$(restarted_bar)" ] || fail "the guard started a bar while the bar was only stopped"
    [ "$(guard_pids)" = "$guard" ] || fail "the guard went while the bar was stopped"
    kill -CONT "$orvane_pid"

    "$x_grab" sample 8 >"$work/sample.log" 2>&1 &
    sampler_pid=$!
    sleep 1
    # The screen the moment the lock window has gone with the bar's connection, long before the bar started
    # again can show anything: what covers it then is the guard's cover alone.
    local killed=$orvane_pid colour shooter
    "$x_grab" shot "$(lock_window)" "$work/killed-$signal.ppm" >"$work/shot.log" 2>&1 &
    shooter=$!
    wait_for 10 grep -q waiting "$work/shot.log" || fail "the screenshot tool did not start: $(cat "$work/shot.log")"
    kill "-$signal" "$orvane_pid"
    wait "$orvane_pid" 2>/dev/null || true
    orvane_pid=
    wait "$shooter" || fail "no screenshot after the bar's death: $(cat "$work/shot.log")"
    colour=$(python3 "$checker" "$work/killed-$signal.ppm" 900,700 "${monitors[@]}") ||
        fail "after SIG$signal the screen is not covered: $colour"
    [ "$colour" = "#$cover_colour" ] || fail "after SIG$signal the screen shows $colour, not the guard's #$cover_colour"
    # The picture's corner too: nothing but the guard's cover, in one colour.
    [ "$(convert "$work/killed-$signal.ppm" -format %k info:)" = 1 ] ||
        fail "after SIG$signal the screen shows more than the guard's cover"
    wait_for 10 eval '[ -z "$(xdotool search --onlyvisible --pid "$killed" 2>/dev/null)" ]' ||
        fail "the killed bar's windows are still on the screen"
    # Held still while the script tries keys and other peers on the guard.
    wait_for 30 eval 'orvane_pid=$(restarted_bar); [ -n "$orvane_pid" ]' || fail "the guard did not start the bar again"
    kill -STOP "$orvane_pid"
    hint_is true || fail "LockedHint is $(session_hint) after the bar was killed"
    xdotool windowfocus "$other"
    xdotool type --delay 30 "$password"
    sleep 0.5
    if grep -q KeyPress "$work/xev.log"; then fail "keys typed while the bar was away reached another program"; fi
    hostile_peers || fail "the peers could not talk to the guard's socket"
    expect_held "with other programs on the socket of a guard without a bar"
    colour=$(screen_colour "peers-$signal") || fail "with other programs on the guard's socket the screen is not covered: $colour"
    kill -CONT "$orvane_pid"

    echo "The bar comes back locked"
    wait_for 30 locked || fail "the bar started again shows no lock window"
    wait "$sampler_pid" || fail "the sampler failed: $(cat "$work/sample.log")"
    sampler_pid=
    sample=$(cat "$work/sample.log")
    echo "sampler: $sample"
    tries=${sample%% tries*}
    [ "$tries" -ge 200 ] || fail "the sampler tried too seldom to tell anything: $sample"
    [[ "$sample" == *", 0 took the keyboard, 0 took the pointer" ]] ||
        fail "another program got the keyboard or the pointer around the bar's death: $sample"
    [ "$(guard_pids)" = "$guard" ] || fail "the guard that held the lock is not the one that runs now"
    hint_is true || fail "LockedHint is $(session_hint) with the bar back locked"

    echo "Its own password by real keys unlocks"
    unlock
    wait_for 10 hint_is false || fail "LockedHint is $(session_hint) after the unlock"
    # The guard that held the lock ends; another may stand by for the next lock, holding nothing.
    wait_for 10 eval '! kill -0 "$guard" 2>/dev/null' || fail "the lock guard outlived the unlock"
    [ "$("$x_grab" probe)" = $'keyboard free\npointer free' ] || fail "the keyboard or the pointer is still held"
    bar=$(bar_window)
    [ -n "$bar" ] || fail "the bar started again shows no bar"
    click_bar 20 352
    wait_for 20 ended || fail "the exit picture did not end the bar started again"
    orvane_pid=
}

round SEGV
start_bar
round KILL

echo "The bar and the guard both killed: a new bar finds the session locked and locks"
start_bar
click_bar 24 224
wait_for 10 locked || fail "the bar's lock button did not cover the screen"
wait_for 10 hint_is true || fail "LockedHint is $(session_hint) while the lock is up"
guard=$(guard_pids)
[ -n "$guard" ] || fail "no lock guard runs while the screen is locked"
kill -KILL "$orvane_pid" "$guard"
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
wait_for 10 no_guard || fail "the killed guard is still there"
# The guard may have started a bar before it died; only the script's own start counts.
for pid in $(restarted_bar); do kill -KILL "$pid" 2>/dev/null || true; done
hint_is true || fail "LockedHint is $(session_hint) after the bar and the guard were killed"
start_bar
wait_for 15 locked || fail "a bar started in a session whose LockedHint is true did not lock"
unlock
wait_for 10 hint_is false || fail "LockedHint is $(session_hint) after the unlock"
quit

echo "Without the guard the lock still holds, and the bar says once that it will not outlive a crash"
rm "$work/bin/orvane-lock-guard"
: >"$work/orvane.log"
start_bar
for attempt in 1 2; do
    click_bar 24 224
    wait_for 10 locked || fail "without the guard the bar's lock button did not cover the screen"
    [ "$("$x_grab" probe)" = $'keyboard taken\npointer taken' ] || fail "without the guard the lock does not hold"
    unlock
    wait_for 10 eval '[ "$("$x_grab" probe)" = $'"'"'keyboard free\npointer free'"'"' ]' ||
        fail "without the guard the unlock left the keyboard or the pointer held"
done
[ "$(grep -c "the lock will not outlive a crash of the bar: the helper program orvane-lock-guard is missing" \
    "$work/orvane.log")" -eq 1 ] || fail "the missing guard was not said once: $(cat "$work/orvane.log")"
quit
