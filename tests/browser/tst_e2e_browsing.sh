#!/usr/bin/env bash
# The real program's browser windows on an X server of their own, driven by real keys (xdotool), on pages
# served from 127.0.0.1: an address typed into the address box opens on Enter and on keypad Enter, its page's
# title becoming the caption; a .zip is saved whole into the download folder of the temporary home after Enter
# in the "Save As" dialog, and a cancelled dialog saves nothing; a second "&Web" window does not lie exactly
# over the first.
# Usage: tst_e2e_browsing.sh ORVANE WEBENGINE_MODULE
set -euo pipefail
ORVANE=$1
WEBENGINE_MODULE=$2

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=browser_session.sh
source "$(dirname "$0")/browser_session.sh"
head -c 300000 /dev/urandom >"$work/site/archive.zip"
downloads="$work/Downloads"
start_bar

# Types an address into the address box of the window, as a person would: Alt+A puts the keyboard there,
# Ctrl+A selects what it holds, and the address replaces it.
type_address() {
    xdotool windowfocus --sync "$window"
    xdotool key alt+a
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 15 "$1"
}

echo "Web opens the home page"
web
wait_for 60 find_window "First page" || fail "no browser window captioned \"First page\" appeared"
first=$window

echo "A typed address opens on Enter"
type_address "$site/second.html"
xdotool key Return
wait_for 30 find_window "Second page" || fail "Enter after a typed address opened no page"
[ "$window" = "$first" ] || fail "the page opened in another window"

echo "... and on keypad Enter"
type_address "$site/third.html"
xdotool key KP_Enter
wait_for 30 find_window "Third page" || fail "keypad Enter after a typed address opened no page"

dialog=
find_dialog() {
    dialog=$(windows_named "Save As" | head -n1)
    [ -n "$dialog" ]
}
echo "A .zip is offered for saving in the download folder, and saved whole on Enter"
type_address "$site/archive.zip"
xdotool key Return
wait_for 30 find_dialog || fail "no \"Save As\" dialog for the .zip"
[ -d "$downloads" ] || fail "the download folder $downloads was not made"
xdotool windowfocus --sync "$dialog"
xdotool key Return
wait_for 30 cmp -s "$work/site/archive.zip" "$downloads/archive.zip" ||
    fail "the .zip was not saved whole: $(ls -l "$downloads")"
wait_for 10 eval '! find_dialog' || fail "the dialog stayed open"
wait_for 10 find_window "Downloads" || fail "the download is not listed"
alive || fail "the bar ended"

echo "A cancelled dialog saves nothing"
window=$first
type_address "$site/archive.zip"
xdotool key Return
wait_for 30 find_dialog || fail "no \"Save As\" dialog for the second .zip"
xdotool windowfocus --sync "$dialog"
xdotool key Escape
wait_for 10 eval '! find_dialog' || fail "Escape did not close the dialog"
sleep 2
[ "$(ls "$downloads")" = archive.zip ] || fail "a cancelled download left files: $(ls "$downloads")"
cmp -s "$work/site/archive.zip" "$downloads/archive.zip" || fail "the first download changed"

echo "A second window opens where it can be told from the first"
web
wait_for 60 eval '[ "$(count_named "First page")" -eq 1 ]' || fail "a second Web gave no window"
second=$(windows_named "First page" | head -n1)
[ "$second" != "$first" ] || fail "no second window"
[ "$(corner "$second")" != "$(corner "$first")" ] ||
    fail "the second window lies exactly over the first, at $(corner "$first")"
[ -n "${SCREENSHOT:-}" ] && import -window root "$SCREENSHOT"

xdotool mousemove --window "$bar" 20 388 click 1
wait_for 20 eval '! alive' || fail "the exit picture did not end the program"
status=0
wait "$orvane_pid" || status=$?
orvane_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
