#!/usr/bin/env bash
# What a screen reader finds in the real program's windows, read over the accessibility bus (AT-SPI) on an X
# server of its own under icewm: in the bar, User ToolBar, the add and modify dialogs, the About window, the lock
# window and its password dialog, every control that can be pressed and every picture that can be reached has a
# name. The bar's pictures are push buttons named as their tooltips, and pressing "Lock Desktop" through the bus
# locks the screen as a click does; the user's buttons are named by their captions and described by their
# commands, and the commands beside them have names that tell them apart; the lock window says the screen is
# locked. Every window is announced as a window: a frame (the bar, User ToolBar, the lock window) or a dialog
# (the add and modify dialogs, About, the password dialog). "Mode:" and the mode in User ToolBar are heard as
# one text, "Mode: Run", and its change to "Mode: Modify" is announced. Every problem found is listed before the
# test fails.
# Usage: tst_e2e_accessible.sh ORVANE INSTALLATION_FILE
set -euo pipefail
program=$1
installation=$2

# shellcheck source=a11y_session.sh
source "$(dirname "$0")/a11y_session.sh" "$@"
shipped_program "$program" "$installation"

# Three buttons of the user's, each a caption and a command.
captions=("Alpha notes" "Task list" "Greeting")
commands=("/usr/bin/touch $work/alpha" "xterm -e top" "/usr/bin/printf hello")
{
    printf '[Settings]\nind=%d\n' "${#captions[@]}"
    for i in "${!captions[@]}"; do printf '%d=%s\n%d=%s\n' $((2 * i)) "${commands[$i]}" $((2 * i + 1)) "${captions[$i]}"; done
} >"$store"

start_desktop

# A real click at the middle of what the window (picked by --title or --size) names, or else describes, so:
# where AT-SPI says it lies.
click_on() {
    local at
    at=$(a11y centre "$1" "$2" "$3") || fail "no \"$3\" to click in the window $2: $at"
    # shellcheck disable=SC2086 # "x y"
    xdotool mousemove $at click 1
}
open_window() { a11y wait --title "$1" >/dev/null || fail "$2 opened no window \"$1\""; }
# Checks that the window is announced as the role said, and that every showing window is a frame or a dialog.
check_role() {
    check "$1 is announced as a $3" role --title "$2" "$3"
    check "with $1 showing, every window is a frame or a dialog" window-roles
}
# Runs a command (a click) while listening for the name it should make the program announce.
heard_after() {
    local text=$1 listened="$work/heard.out" status=0
    shift
    : >"$listened"
    a11y hear-name --within 15 "$text" >"$listened" 2>&1 &
    local listener=$!
    wait_for 20 grep -q listening "$listened" || fail "the listener did not start: $(cat "$listened")"
    # The program learns of a new listener through the registry a moment later.
    sleep "$listener_settles"
    "$@"
    wait "$listener" || status=$?
    case $status in
    0) echo "ok: \"$text\" is announced" ;;
    1) problem "\"$text\" was not announced"$'\n'"$(cat "$listened")" ;;
    *) fail "listening for \"$text\": the accessibility bus could not be read (status $status): $(cat "$listened")" ;;
    esac
}
listener_settles=1
close_window() {
    click_on --title "$1" "$2"
    a11y wait --gone --title "$1" >/dev/null || fail "\"$2\" did not close the window \"$1\""
}

echo "The bar"
start_bar
a11y wait --title Orvane >/dev/null || fail "the bar is not on the accessibility bus: $(a11y windows 2>&1)"
check "the bar: everything that can be pressed or reached has a name" audit --title Orvane
check_role "the bar" Orvane frame
check "the bar: its pictures are push buttons named as their tooltips" buttons --title Orvane \
    "Explore Disk Drive" "Explore Hard Drive" "Explore CD Drive" "Edit Control Panel" "System Information" \
    "Drop to Dos" "Lock Desktop" "Telnet" "PaintBrush" "Exit Desktop"

echo "User ToolBar"
click_on --title Orvane "User Icons"
open_window "User ToolBar" "User Icons"
check "User ToolBar: everything that can be pressed or reached has a name" audit --title "User ToolBar"
check_role "User ToolBar" "User ToolBar" frame
check "User ToolBar: the mode is heard as one text" named --title "User ToolBar" label "Mode: Run" --parts "Mode:" Run
pairs=()
for i in "${!captions[@]}"; do pairs+=(--button "${captions[$i]}" "${commands[$i]}"); done
check "User ToolBar: the user's buttons by caption and command, five commands told apart" \
    user-buttons --title "User ToolBar" --commands 5 "${pairs[@]}"

echo "The add dialog"
click_on --title Orvane "Custom Icons"
open_window "Customize desktop" "Custom Icons"
check "the add dialog: everything that can be pressed or reached has a name" audit --title "Customize desktop"
check_role "the add dialog" "Customize desktop" dialog
close_window "Customize desktop" Cancel

echo "The modify dialog"
heard_after "Mode: Modify" click_on --title "User ToolBar" "Modify A User Costum Button"
click_on --title "User ToolBar" "${captions[0]}"
open_window Modify "the modify mode and a click on \"${captions[0]}\""
check "the modify dialog: everything that can be pressed or reached has a name" audit --title Modify
check_role "the modify dialog" Modify dialog
close_window Modify Cancel

echo "The About window"
click_on --title Orvane About
open_window "About Orvane" "the About menu"
check "the About window: everything that can be pressed or reached has a name" audit --title "About Orvane"
check_role "the About window" "About Orvane" dialog
close_window "About Orvane" OK

echo "The lock window, locked through the accessibility bus"
screen=$(xwininfo -root | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h}')
pressed=0
out=$(a11y press --title Orvane "Lock Desktop" 2>&1) || pressed=$?
case $pressed in
0)
    if wait_for 15 locked; then
        echo "ok: the press action of \"Lock Desktop\" locks the screen"
    else
        problem "the press action of \"Lock Desktop\" did not lock the screen"
    fi
    ;;
1) problem "\"Lock Desktop\" cannot be pressed through the accessibility bus"$'\n'"$out" ;;
*) fail "pressing \"Lock Desktop\": the accessibility bus could not be read (status $pressed): $out" ;;
esac
if unlocked; then
    # The rest of the lock is still worth reading: locked the way a sighted user locks.
    echo "(not locked through the bus: the lock picture is clicked instead)"
    click_on --title Orvane "Lock Desktop"
    wait_for 15 locked || fail "the lock picture did not lock the screen either"
fi
a11y wait --size "$screen" >/dev/null || fail "the lock window is not on the accessibility bus: $(a11y windows 2>&1)"
check "the lock window: its name says the screen is locked" name --size "$screen" "The screen is locked"
check "the lock window: everything that can be pressed or reached has a name" audit --size "$screen"
check "the lock window is announced as a frame" role --size "$screen" frame

echo "The password dialog"
click_on --size "$screen" Unlock
open_window Password Unlock
check "the password dialog: everything that can be pressed or reached has a name" audit --title Password
check_role "the password dialog" Password dialog
password_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(window_named Password)" ]; }
wait_for 10 password_has_keyboard || fail "the password dialog does not have the keyboard"
xdotool type --delay 30 "$password"
# One Enter: the check takes a moment, and an Enter after the dialog has gone would press the lock's focused
# button.
xdotool key Return
wait_for 20 gone Password || fail "the password was not accepted"
# What the lock then says of its second step is read out too.
accepted="Password accepted. Press Unlock to return to your desktop."
if wait_for 10 eval 'a11y texts | grep -qF "$accepted"'; then
    echo "ok: the lock window says the password was accepted"
else
    problem "the lock window does not say \"$accepted\" on the accessibility bus: $(a11y texts 2>&1)"
fi
click_on --size "$screen" Unlock
wait_for 10 unlocked || fail "the second Unlock left the lock window up"

report_problems
echo "1 passed, 0 failed"
