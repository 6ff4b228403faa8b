#!/usr/bin/env bash
# What a screen reader finds in the browser process, read over the accessibility bus (AT-SPI) on an X server of
# its own under icewm, on pages served from 127.0.0.1: the browser window is announced as a frame, its "Save
# As" and Downloads windows as dialogs, and the page's link is there, named by its text. Every problem found is
# listed before the test fails.
# Usage: tst_e2e_browser_accessible.sh ORVANE WEBENGINE_MODULE
set -euo pipefail
ORVANE=$1
WEBENGINE_MODULE=$2

# shellcheck source=../e2e/a11y_session.sh
source "$(dirname "$0")/../e2e/a11y_session.sh" "$@"
start_desktop
# shellcheck source=browser_session.sh
source "$(dirname "$0")/browser_session.sh"
head -c 30000 /dev/urandom >"$work/site/archive.zip"
start_bar

# The checks of a11y_session.sh, asked of the browser process instead of the bar.
browser_check() {
    local orvane_pid=$browser_pid
    check "$@"
}

echo "The browser window"
web
wait_for 60 find_window "First page" || fail "no browser window captioned \"First page\" appeared"
browser_pid=$(xprop -id "$window" _NET_WM_PID | awk '/=/ {print $NF}')
[ -n "$browser_pid" ] || fail "the browser window names no process"
browser_check "the browser window is announced as a frame" role --title "First page" frame
browser_check "the page's link is there, named by its text" named --title "First page" link next
browser_check "the browser window: everything that can be pressed or reached has a name" audit --title "First page"

echo "Save As and Downloads"
xdotool windowfocus --sync "$window"
xdotool key ctrl+l
sleep 0.4
xdotool type --delay 30 "$site/archive.zip"
xdotool key Return
wait_for 30 find_window "Save As" || fail "no \"Save As\" dialog for the .zip"
dialog=$window
browser_check "the Save As window is announced as a dialog" role --title "Save As" dialog
xdotool windowfocus --sync "$dialog"
xdotool key Return
wait_for 30 find_window Downloads || fail "the download is not listed"
browser_check "the Downloads window is announced as a dialog" role --title Downloads dialog
browser_check "with Downloads showing, every window is a frame or a dialog" window-roles
browser_check "the Downloads window: everything that can be pressed or reached has a name" audit --title Downloads

report_problems
echo "1 passed, 0 failed"
