#!/usr/bin/env bash
# The real program on an X server of its own, driven by real input: a stored user button is run from "User
# ToolBar", a button added through "&Custom Icons" is stored and run, a delete is stored, and the next start
# reads the table back.
# Usage: tst_e2e_userbuttons.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool
start_xvfb

private_program "$program"
printf '[Settings]\nind=1\n0=touch %s/stored-ran\n1=Stored\n' "$work" >"$store"


# The bar's buttons lie below its two menu lines, whose height depends on the font: aim at their middles.
menu=36
# User button i of the first column, and the delete button of the command frame.
click_user_button() { click "User ToolBar" 40 $((16 + 32 * $1 + 12)); }
click_delete_mode() { click "User ToolBar" $((528 + 8 + 16)) $((328 + 56 + 16)); }

echo "A stored button runs from the user button window, which then closes"
start_bar
open_user_toolbar
click_user_button 0
wait_for 10 test -e "$work/stored-ran" || fail "the stored button's command did not run"
wait_for 10 gone "User ToolBar" || fail "the user button window stayed open after a run click"

echo "A button added through \"&Custom Icons\" is stored and runs"
click Orvane 24 $((menu + 416 + 16))
wait_for 10 shown "Customize desktop" || fail "\"&Custom Icons\" opened no \"Customize desktop\""
click "Customize desktop" 60 33 # txtrun
xdotool type --delay 20 "touch $work/added-ran"
click "Customize desktop" 60 73 # txtcaption
xdotool type --delay 20 "Added"
click "Customize desktop" 196 76 # btnok
wait_for 10 gone "Customize desktop" || fail "\"&Ok\" did not close the add dialog"
[ "$(stored ind)" = 2 ] || fail "after adding, \"ind\" is '$(stored ind)'"
[ "$(stored 2)" = "touch $work/added-ran" ] || fail "the added command is stored as '$(stored 2)'"
[ "$(stored 3)" = Added ] || fail "the added caption is stored as '$(stored 3)'"
open_user_toolbar
click_user_button 1
wait_for 10 test -e "$work/added-ran" || fail "the added button's command did not run"

echo "A delete is stored and the next start reads the table back"
open_user_toolbar
click_delete_mode
click_user_button 0
wait_for 10 test "$(stored ind)" = 1 || fail "after the delete, \"ind\" is '$(stored ind)'"
[ "$(stored 0)" = "touch $work/added-ran" ] || fail "after the delete, button 0 is '$(stored 0)'"
quit
[ "$(stored ind)" = 1 ] || fail "closing the bar left \"ind\" at '$(stored ind)'"

rm -f "$work/added-ran"
start_bar
open_user_toolbar
click_user_button 0
wait_for 10 test -e "$work/added-ran" || fail "after a new start, the remaining button did not run"
quit
echo "1 passed, 0 failed"
