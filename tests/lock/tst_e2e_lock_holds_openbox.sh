#!/usr/bin/env bash
# The lock holds under openbox on two monitors (one X screen split into two RandR monitors, as Qt sees two
# screens; Xvfb's +xinerama lays its screens over each other): both are covered, no key binding of openbox or
# click gets past the lock, and a monitor added while locked is covered too, as are those left when it goes
# again (see lock_holds.sh).
# Usage: tst_e2e_lock_holds_openbox.sh ORVANE INSTALLATION_FILE LOCK_PICTURE X_GRAB
set -euo pipefail
program=$1
installation=$2
picture=$3
x_grab=$4
checker="$(dirname "$0")/covered.py"

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool xwininfo xprop import convert display python3 openbox xrandr "$x_grab"
# Room for a third monitor, added while locked.
start_xvfb 3840x1024
xrandr --setmonitor left 1280/339x1024/271+0+0 screen >/dev/null
xrandr --setmonitor right 1280/339x1024/271+1280+0 none >/dev/null
monitors=(1280x1024+0+0 1280x1024+1280+0)
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

while_locked() {
    echo "A monitor added while locked"
    xrandr --setmonitor third 1280/339x1024/271+2560+0 none >/dev/null
    monitors+=(1280x1024+2560+0)
    wait_for 10 locked || fail "the lock did not grow over the added monitor"
    expect_covered added "a monitor added while locked"
    echo "The monitor taken away again"
    xrandr --delmonitor third >/dev/null
    unset 'monitors[-1]'
    wait_for 10 locked || fail "the lock did not shrink to the monitors left"
    expect_covered removed "a monitor taken away while locked"
}

# shellcheck source=lock_holds.sh
source "$(dirname "$0")/lock_holds.sh"
check_lock_holds
