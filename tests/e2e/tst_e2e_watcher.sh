#!/usr/bin/env bash
# The watcher of started programs in the real program, laid out as installed (bin/orvane, lib/orvane/): a
# fixed button starts its program through lib/orvane/orvane-watcher, which holds nothing of the bar (no X
# connection, no one-copy socket) but its two pipes and the standard three; a program that fails at once is told
# with its exit code and first error line; and without the watcher a click says what is missing.
# Usage: tst_e2e_watcher.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=../lock/lock_session.sh
source "$(dirname "$(dirname "$0")")/lock/lock_session.sh"
need Xvfb xdotool xprop xwininfo xclip icewm
watcher=$(dirname "$program")/orvane-watcher
[ -x "$watcher" ] || fail "the watcher $watcher was not built"
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

private_program "$program"
rm -f "$work/bin/orvane-watcher"
mkdir -p "$work/lib/orvane"
cp "$watcher" "$work/lib/orvane/"
# The Dos button's program, as the installation's table gives it: $1 says what the stand-in does.
printf '#!/bin/sh\necho $$ >"%s/started"\ncase "$1" in\nstay) exec sleep 60 ;;\nfail) echo "no such host" >&2; exit 3 ;;\nesac\n' \
    "$work" >"$work/bin/stand-in"
chmod +x "$work/bin/stand-in"
dos_does() {
    printf '[Installation]\nInitialPassword=e2e-secret\n[Programs]\nsize=1\n1\\command=command.com\n1\\candidates="%s %s"\n' \
        "$work/bin/stand-in" "$1" >"$work/bin/orvane-installation.ini"
}
menu=36
click_dos() {
    rm -f "$work/started"
    xdotool mousemove --window "$bar" 24 $((menu + 185)) click 1
}

echo "Installed layout: the button's program runs under lib/orvane/orvane-watcher, which holds only its pipes"
dos_does stay
start_bar
click_dos
wait_for 10 test -s "$work/started" || fail "clicking Dos started nothing"
started=$(cat "$work/started")
watcher_pid=$(awk '/^PPid:/ {print $2}' "/proc/$started/status")
[ "$(readlink "/proc/$watcher_pid/exe")" = "$work/lib/orvane/orvane-watcher" ] ||
    fail "the program's parent is $(readlink "/proc/$watcher_pid/exe"), not the watcher in lib/orvane"
held=$(for fd in /proc/"$watcher_pid"/fd/*; do echo "${fd##*/} $(readlink "$fd")"; done | sort -n)
bar_log=$(readlink "/proc/$orvane_pid/fd/2")
expected="0 $(readlink "/proc/$orvane_pid/fd/0")
1 $(readlink "/proc/$orvane_pid/fd/1")
2 $bar_log"
[ "$(echo "$held" | head -n3)" = "$expected" ] || fail "the watcher's standard three are not the bar's: $held"
[ "$(echo "$held" | tail -n +4 | grep -c ' pipe:\[')" = 2 ] && [ "$(echo "$held" | wc -l)" = 5 ] ||
    fail "the watcher holds more than its two pipes and the standard three:
$held"
grep -q 'libQt' "/proc/$watcher_pid/maps" && fail "the watcher maps Qt: $(grep -m1 libQt "/proc/$watcher_pid/maps")"
# Ended within the watch period it would be told; the bar goes first.
quit
kill "$started"

echo "A program that fails at once is told with its exit code and first error line"
dos_does fail
start_bar
click_dos
expect_message "ended with exit code 3 soon after it started: no such host"
quit

echo "Without the watcher a click says what is missing"
rm "$work/lib/orvane/orvane-watcher"
start_bar
click_dos
expect_message "the helper program orvane-watcher, which starts programs, is missing"
[ ! -e "$work/started" ] || fail "the program started without its watcher"
quit
