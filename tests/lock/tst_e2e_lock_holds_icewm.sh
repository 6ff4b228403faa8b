#!/usr/bin/env bash
# The lock holds under icewm at 1920x1080: its task bar is covered and out of reach, and no key or click gets
# past the lock (see lock_holds.sh).
# Usage: tst_e2e_lock_holds_icewm.sh ORVANE INSTALLATION_FILE LOCK_PICTURE X_GRAB
set -euo pipefail
program=$1
installation=$2
picture=$3
x_grab=$4
checker="$(dirname "$0")/covered.py"

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool xwininfo xprop import convert display python3 icewm "$x_grab"
start_xvfb 1920x1080
monitors=(1920x1080+0+0)
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

# shellcheck source=lock_holds.sh
source "$(dirname "$0")/lock_holds.sh"
check_lock_holds
