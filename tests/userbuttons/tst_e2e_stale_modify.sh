#!/usr/bin/env bash
# The real program on an X server of its own, driven by real input: the modify dialog is opened on one button,
# an earlier button is deleted while it is open, and its "&Ok" is refused with a message instead of writing over
# the button that moved into its place; the table in the store keeps every other entry.
# Usage: tst_e2e_stale_modify.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool
start_xvfb

private_program "$program"
printf '[Settings]\nind=3\n0=cmd-a\n1=Alpha\n2=cmd-b\n3=Bravo\n4=cmd-c\n5=Charlie\n' >"$store"

# The program's windows titled "Orvane" other than the bar: its message boxes.

menu=36
start_bar

echo "Modify is opened on Bravo, then Alpha is deleted while it is open"
open_user_toolbar
click "User ToolBar" $((528 + 8 + 16)) $((328 + 16 + 16)) # modify mode
click "User ToolBar" 40 $((16 + 32 * 1 + 12))              # Bravo
wait_for 10 shown Modify || fail "a modify click opened no \"Modify\" dialog"
click Modify 60 73 # txtcaption
xdotool key --delay 20 End BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 20 "Typed"
click "User ToolBar" $((528 + 8 + 16)) $((328 + 56 + 16)) # delete mode
click "User ToolBar" 40 $((16 + 12))                       # Alpha
wait_for 10 test "$(stored ind)" = 2 || fail "after the delete, \"ind\" is '$(stored ind)'"

echo "\"&Ok\" in the stale dialog is refused and writes nothing"
before=$(cat "$store")
click Modify 196 76 # btnok
wait_for 10 message_shown || fail "\"&Ok\" after the delete showed no message"
[ "$(cat "$store")" = "$before" ] || fail "the refused \"&Ok\" changed the store"
xdotool mousemove --window "$(message_box)" 10 10 key Return
wait_for 10 eval '! message_shown' || fail "the message did not close on Enter"
shown Modify || fail "the dialog closed: what was typed is lost"
click Modify 196 48 # btncancel
wait_for 10 gone Modify || fail "\"&Cancel\" did not close the dialog"

click Orvane 20 $((menu + 352)) # the exit picture
wait_for 20 ended || fail "the exit picture did not end the program"
wait "$orvane_pid" || fail "the program ended with a failure status"
orvane_pid=
[ "$(stored ind)" = 2 ] || fail "\"ind\" is '$(stored ind)'"
[ "$(stored 0)/$(stored 1)" = "cmd-b/Bravo" ] || fail "button 0 is '$(stored 0)/$(stored 1)', expected cmd-b/Bravo"
[ "$(stored 2)/$(stored 3)" = "cmd-c/Charlie" ] ||
    fail "button 1 is '$(stored 2)/$(stored 3)', expected cmd-c/Charlie: the stale dialog wrote over it"
echo "1 passed, 0 failed"
