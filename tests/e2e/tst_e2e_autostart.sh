#!/usr/bin/env bash
# "Start Orvane when I log in" in the About window, by real input in the real program under icewm: ticking it
# writes the desktop entry $XDG_CONFIG_HOME/autostart/orvane.desktop, the window opened again shows it ticked,
# unticking removes the entry, and an autostart folder that cannot be written gives a message, after which the
# box shows that nothing was written. Run by root, the program runs as another user in a user namespace of its
# own, since no folder's mode keeps root out. A missing tool fails the test.
# Usage: tst_e2e_autostart.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb icewm xdotool xprop xclip
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    need unshare
    # The files of the test's root appear as the user's own there; only the folder's mode keeps it out.
    as_user=(unshare --user --map-user=65534 --map-group=65534)
    # shellcheck disable=SC2016 # the user's id inside the namespace
    "${as_user[@]}" sh -c '[ "$(id -u)" -ne 0 ]' || fail "unshare cannot run the program as another user here"
fi
private_program "$program"
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!

autostart=$work/config/autostart
entry=$autostart/orvane.desktop
expected='[Desktop Entry]
Type=Application
Name=Orvane
Comment=Starts the Orvane launcher bar when you log in
Exec=orvane
Icon=orvane
Terminal=false'

# The bar, started in English as the user of the run.
LANG=C LANGUAGE= LC_ALL= LC_MESSAGES= XDG_CONFIG_HOME="$work/config" HOME="$work" "${as_user[@]}" \
    "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
orvane_pid=$!
wait_for 30 eval 'bar=$(bar_window); [ -n "$bar" ]' || fail "no bar appeared"

open_about() {
    xdotool windowactivate --sync "$bar" 2>/dev/null || true
    xdotool key --clearmodifiers alt+a
    wait_for 10 shown "About Orvane" || fail "Alt+A opened no \"About Orvane\""
    sleep 0.5
}
# The check box lies below the rule at the window's left, in the row of OK (pixels at scale 1).
toggle_box() {
    click "About Orvane" 25 186
    sleep 0.5
}

echo "Ticking the box writes the entry"
open_about
[ ! -e "$entry" ] || fail "the entry was there before the box was ticked"
toggle_box
wait_for 10 test -f "$entry" || fail "ticking the box wrote no $entry (folder: $(ls -la "$autostart" 2>&1))"
[ "$(cat "$entry")" = "$expected" ] || fail "the entry reads:
$(cat "$entry")"
# Written under another name and renamed: nothing else is left beside it.
[ "$(ls -A "$autostart")" = orvane.desktop ] || fail "the autostart folder holds: $(ls -A "$autostart")"
echo "ok: the entry was written"

echo "Opened again, the window shows the box ticked; unticking removes the entry"
xdotool key Escape
wait_for 10 gone "About Orvane" || fail "Escape did not close the About window"
open_about
toggle_box
wait_for 10 eval '[ ! -e "$entry" ]' || fail "unticking the box left $entry"
echo "ok: the entry was removed"

echo "A folder that cannot be written gives a message, and the box stays unticked"
chmod 555 "$autostart"
toggle_box
expect_message "Orvane cannot be set to start when you log in"
[ ! -e "$entry" ] || fail "an entry appeared in the read-only folder"
chmod 755 "$autostart"
# Unticked, the next click ticks it and writes; a box left ticked would be unticked and write nothing.
toggle_box
wait_for 10 test -f "$entry" || fail "after the message the box was not left unticked: the next click wrote nothing"
echo "ok: the message came and the box showed what was so"

xdotool key Escape
wait_for 10 gone "About Orvane" || fail "Escape did not close the About window"
quit
echo "PASS"
