#!/usr/bin/env bash
# The real program on an X server of its own, browsing pages served from 127.0.0.1: "&Web" opens a browser
# window in a browser process of its own, whose page title becomes the caption; the bar's own process maps no
# Qt WebEngine and no OpenGL driver, idle or after browsing; a browser process killed outright takes only its
# windows, leaves the store as it was, and the next "&Web" works again; closing the bar with two browser windows
# open closes both and ends every process of the program; a bar killed outright leaves no browser behind.
# Usage: tst_e2e_browser.sh ORVANE WEBENGINE_MODULE
set -euo pipefail
ORVANE=$1
WEBENGINE_MODULE=$2

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=browser_session.sh
source "$(dirname "$0")/browser_session.sh"
start_bar

# The bar's process maps neither Qt WebEngine nor an OpenGL driver (Mesa, its DRI drivers, LLVM). The small
# dispatch libraries of libglvnd that Qt GUI itself links (libGLX, libOpenGL, libEGL, libGLdispatch) are no
# driver and are allowed.
expect_light() {
    local heavy
    heavy=$(awk '{print $6}' "/proc/$orvane_pid/maps" | sort -u |
        grep -E 'WebEngine|/libGL\.so|mesa|_dri\.so|libLLVM|gallium|libglapi' || true)
    [ -z "$heavy" ] || fail "$1, the bar's process maps: $heavy"
}
browser_pids() {
    local pid
    for pid in $(ps -o pid= --ppid "$orvane_pid"); do
        if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- '--browser-process'; then echo "$pid"; fi
    done
}
pages() { count_named "First page"; }

sleep 2
expect_light "idle"

echo "Web opens the home page in a browser process"
web
wait_for 60 eval '[ "$(pages)" -eq 1 ]' || fail "no browser window captioned \"First page\" appeared"
first_browser=$(browser_pids)
[ -n "$first_browser" ] || fail "no browser process runs beside the bar"
expect_light "after browsing"

echo "The browser process is killed: the bar stays, the store is untouched"
before=$(md5sum <"$store")
kill -KILL "$first_browser"
wait_for 20 eval '[ "$(pages)" -eq 0 ]' || fail "the killed browser process's window is still shown"
alive || fail "the bar ended with its browser process"
wait_for 20 message_shown || fail "the user was not told that the browser ended"
xdotool windowfocus --sync "$(message_box)" key Return
wait_for 20 eval '! message_shown' || fail "the message box did not close on Enter"
[ "$(md5sum <"$store")" = "$before" ] || fail "the store changed when the browser process died"

echo "Web works again, in a new browser process"
web
wait_for 60 eval '[ "$(pages)" -eq 1 ]' || fail "after the browser process died, Web showed no page"
second_browser=$(browser_pids)
[ -n "$second_browser" ] && [ "$second_browser" != "$first_browser" ] ||
    fail "no new browser process (before: $first_browser, now: '$second_browser')"
web
wait_for 60 eval '[ "$(pages)" -eq 2 ]' || fail "a second Web gave no second window"
[ "$(browser_pids)" = "$second_browser" ] || fail "the second window did not open in the running browser process"
expect_light "with two browser windows open"

echo "Closing the bar closes both browser windows and ends every process"
menu=36
xdotool mousemove --window "$bar" 20 $((menu + 352)) click 1
wait_for 20 eval '! alive' || fail "the exit picture did not end the program"
status=0
wait "$orvane_pid" || status=$?
orvane_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ "$(pages)" -eq 0 ] || fail "a browser window is left after the bar closed"
wait_for 20 eval '! running "$second_browser"' || fail "the browser process outlived the bar"
grep -q '^ind=1$' "$store" || fail "the store lost its button: $(cat "$store")"

echo "A bar killed outright leaves no browser window behind"
start_bar
web
wait_for 60 eval '[ "$(pages)" -eq 1 ]' || fail "no browser window in the second run"
browser=$(browser_pids)
[ -n "$browser" ] || fail "no browser process in the second run"
kill -KILL "$orvane_pid"
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
wait_for 20 eval '[ "$(pages)" -eq 0 ]' || fail "the browser window outlived the killed bar"
wait_for 20 eval '! running "$browser"' || fail "the browser process outlived the killed bar"
echo "PASS"
