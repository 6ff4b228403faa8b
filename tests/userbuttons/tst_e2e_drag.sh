#!/usr/bin/env bash
# The real program on an X server of its own under icewm, driven by real pointer and key input: user buttons
# dragged onto another button's place move there and the store follows, with each button's icon keys; a drag
# released where no button is in use, or given up with Escape, writes nothing; no drag runs a command, not even
# in delete mode. The Menu key and a right click open a button's own menu, whose access keys and arrows delete,
# move and run. A missing tool fails the test.
# Usage: tst_e2e_drag.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb icewm xdotool xprop xwininfo sha256sum comm
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

# Five buttons whose commands leave a file when run; two of them carry an icon beside the command it was
# chosen for.
private_program "$program"
names=(alpha bravo charlie delta echo)
cmd=() cap=() icon=()
for k in "${!names[@]}"; do
    cmd[k]="touch $work/ran-${names[k]}"
    cap[k]="${names[k]^}"
    icon[k]=
done
icon[0]=gvim
icon[3]=/usr/share/pixmaps/python3.11.xpm
{
    printf '[Settings]\nind=5\n'
    for k in "${!names[@]}"; do printf '%d=%s\n%d=%s\n' $((2 * k)) "${cmd[k]}" $((2 * k + 1)) "${cap[k]}"; done
    printf 'icon0=%s\niconcommand0=%s\nicon3=%s\niconcommand3=%s\n' "${icon[0]}" "${cmd[0]}" "${icon[3]}" "${cmd[3]}"
} >"$store"

# The table as the store holds it: "ind", then per button its command, caption, icon and the command the icon
# was chosen for, as one line each.
stored_table() {
    local i
    echo "ind=$(stored ind)"
    for ((i = 0; i < $(stored ind); i++)); do
        echo "$i: $(stored $((2 * i))) | $(stored $((2 * i + 1))) | $(stored "icon$i") | $(stored "iconcommand$i")"
    done
}
# The same for the original buttons in the order given. An icon's command is its button's, whether the button
# had an icon or not: a save writes it for every button.
table_of() {
    local i=0 k
    echo "ind=$#"
    for k in "$@"; do
        echo "$i: ${cmd[k]} | ${cap[k]} | ${icon[k]} | ${cmd[k]}"
        i=$((i + 1))
    done
}
expect_order() {
    local what=$1 expected
    shift
    expected=$(table_of "$@")
    wait_for 5 eval '[ "$(stored_table)" = "$expected" ]' ||
        fail "$what: the store holds"$'\n'"$(stored_table)"$'\n'"expected"$'\n'"$expected"
}
# The store file's bytes and whether it was written at all: a write that renames a new file into place
# changes the inode even when the bytes are the same.
store_state() { echo "$(stat -c '%i %.9Y %s' "$store") $(sha256sum <"$store")"; }
no_command_ran() {
    local ran
    ran=$(find "$work" -maxdepth 1 -name 'ran-*' -printf '%f ')
    [ -z "$ran" ] || fail "$1 ran a command: $ran"
}

# The user button window's client area on the screen, as xdotool gives it, and the window manager's frame
# around it: the window under the pointer is the frame, and a point above the client lies on its title bar.
toolbar=
frame=
origin_x=
origin_y=
# The child of the root that holds a window: the window manager's frame.
top_level_of() {
    local window=$1 parent
    while parent=$(xwininfo -children -id "$window" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [ -n "$parent" ] && [ "$((parent))" -ne "$(root_window)" ]; do
        window=$((parent))
    done
    echo "$((window))"
}
root_window() { xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' | head -n1 | xargs printf '%d\n'; }
find_origin() {
    local X Y WIDTH HEIGHT SCREEN WINDOW ax ay
    toolbar=$(window_named "User ToolBar")
    [ -n "$toolbar" ] || fail "no \"User ToolBar\" to aim at"
    eval "$(xdotool getwindowgeometry --shell "$toolbar")"
    [ "$WIDTH" -ge 600 ] && [ "$HEIGHT" -ge 500 ] || fail "\"User ToolBar\" is ${WIDTH}x$HEIGHT, too small to aim at"
    origin_x=$X
    origin_y=$Y
    # The server's own word on where the client lies; an older xdotool adds the client's place in its frame.
    ax=$(xwininfo -id "$toolbar" | awk '/Absolute upper-left X/ {print $4}')
    ay=$(xwininfo -id "$toolbar" | awk '/Absolute upper-left Y/ {print $4}')
    [ "$ax,$ay" = "$X,$Y" ] || fail "xdotool puts \"User ToolBar\" at $X,$Y, the X server at $ax,$ay"
    frame=$(top_level_of "$toolbar")
    [ "$frame" != "$toolbar" ] || fail "icewm did not frame \"User ToolBar\""
}
# Where the pointer is, in the user button window's coordinates, and whether the window under it is the user
# button window's frame.
pointer_at() {
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    echo "$((X - origin_x)),$((Y - origin_y)) $([ "$WINDOW" = "$frame" ] && echo "on the window" || echo "on window $WINDOW")"
}

# User button i's middle as x,y, and the cell it owns (the gaps to its right and below included): 88x32
# pixels from x = 88 * (i / 15), y = 16 + 32 * (i % 15); the button is 81x25 of it.
middle_of() { echo "$((88 * ($1 / 15) + 40)),$((16 + 32 * ($1 % 15) + 12))"; }

# A left press at the first point of the window, the pointer moved in small steps through the next points
# (any may lie outside the window) and released at the last; a "key:NAME" among them presses that key there.
drag() {
    local first=$1 x y to tx ty step under
    shift
    find_origin
    x=${first%,*}
    y=${first#*,}
    xdotool mousemove $((origin_x + x)) $((origin_y + y))
    sleep 0.2
    under=$(pointer_at)
    [ "$under" = "$x,$y on the window" ] || fail "aimed at $x,$y of \"User ToolBar\", the pointer is at $under"
    xdotool mousedown 1
    sleep 0.1
    for to in "$@"; do
        if [ "${to#key:}" != "$to" ]; then
            xdotool key "${to#key:}"
            sleep 0.2
            continue
        fi
        tx=${to%,*}
        ty=${to#*,}
        for ((step = 1; step <= 5; step++)); do
            xdotool mousemove $((origin_x + x + (tx - x) * step / 5)) $((origin_y + y + (ty - y) * step / 5))
            sleep 0.04
        done
        x=$tx
        y=$ty
    done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
}
# A drag that must leave the store alone: not a byte written, no command run, the window still open.
expect_nothing() {
    local what=$1 before
    before=$(store_state)
    shift
    drag "$@"
    sleep 0.5
    [ "$(store_state)" = "$before" ] || fail "$what wrote the store:"$'\n'"$(stored_table)"
    no_command_ran "$what"
    shown "User ToolBar" || fail "$what closed \"User ToolBar\""
    echo "ok: $what"
}
# A drag that moves a button: the store follows at once, replaced whole by a file renamed into place with no
# temporary file left beside it; nothing runs, the window stays.
expect_move() {
    local what=$1 order=$2 inode
    shift 2
    inode=$(stat -c %i "$store")
    drag "$@"
    # shellcheck disable=SC2086
    expect_order "$what" $order
    [ "$(stat -c %i "$store")" != "$inode" ] || fail "$what: the store was written in place"
    [ "$(find "$(dirname "$store")" -mindepth 1 | wc -l)" -eq 1 ] ||
        fail "$what left files beside the store: $(ls "$(dirname "$store")")"
    no_command_ran "$what"
    shown "User ToolBar" || fail "$what closed \"User ToolBar\""
    echo "ok: $what"
}

# The program's visible windows: the one that comes with a menu key or right click is the menu.
windows_of_program() { xdotool search --onlyvisible --pid "$orvane_pid" 2>/dev/null | sort; }
menu=
menu_up() { [ -n "$menu" ] && windows_of_program | grep -qx "$menu"; }
# Opens the button's menu the given way and presses the keys in it; the menu must close after the last.
in_menu() {
    local opened_with=$1 before
    shift
    before=$(windows_of_program)
    $opened_with
    wait_for 5 eval 'menu=$(comm -13 <(echo "$before") <(windows_of_program) | head -n1); [ -n "$menu" ]' ||
        fail "$opened_with opened no menu"
    xdotool key --delay 100 "$@"
    wait_for 5 eval '! menu_up' || fail "the menu stayed open after $*"
}
menu_key() { xdotool key Menu; }

start_bar
click Orvane 24 $((36 + 384 + 16)) # "&User Icons"
wait_for 10 shown "User ToolBar" || fail "\"&User Icons\" opened no \"User ToolBar\""
sleep 0.5 # icewm frames and places the window

expect_move "button 0 dragged onto button 3's place goes there" "1 2 3 0 4" "$(middle_of 0)" "$(middle_of 3)"

# The command frame lies at 528,328 and is 97x177; the window is 642x507, under a title bar 24 pixels high.
expect_nothing "a drag released over the command frame" "$(middle_of 1)" 560,470
expect_nothing "a drag released outside the window, beside button 3" "$(middle_of 1)" 760,124
expect_nothing "a drag released above the window, over its title bar" "$(middle_of 2)" 40,-10
expect_nothing "a drag released on an empty place of the grid" "$(middle_of 2)" "$(middle_of 8)"
expect_nothing "a drag released on a free place of the second column" "$(middle_of 2)" "$(middle_of 15)"
expect_nothing "a drag over button 4 and back onto the button's own place" \
    "$(middle_of 2)" "$(middle_of 4)" "$(middle_of 2)"
expect_nothing "Escape during a drag, released on another button's place" \
    "$(middle_of 0)" "$(middle_of 2)" key:Escape "$(middle_of 4)"
expect_nothing "Escape during a drag, released back on the button itself" \
    "$(middle_of 1)" "$(middle_of 3)" key:Escape "$(middle_of 1)"
expect_nothing "Space during a drag, released on the command frame" \
    "$(middle_of 1)" "$(middle_of 3)" key:space "560,470"

expect_move "the last button dragged onto the first" "4 1 2 3 0" "$(middle_of 4)" "$(middle_of 0)"
# Released in the gap below button 1 and right of it: the cell takes the gaps.
expect_move "a middle button dragged up, released in the gap beside and below button 1" "4 3 1 2 0" \
    "$(middle_of 3)" $((88 - 3)),$((16 + 32 + 30))

echo "In delete mode a drag moves and deletes nothing"
click "User ToolBar" $((528 + 8 + 16)) $((328 + 56 + 16)) # delete mode
expect_move "a drag in delete mode" "3 4 1 2 0" "$(middle_of 1)" "$(middle_of 0)"

# A moved button keeps the focus: the last drag left it on place 0. The menu acts whatever the mode.
in_menu menu_key Down Down Down Return
expect_order "the Menu key's \"&Delete\" chosen with the arrows and Enter" 4 1 2 0
no_command_ran "the Menu key's \"&Delete\""
echo "ok: the Menu key, arrows and Enter delete the focused button"

expect_move "button 3 dragged onto button 2's place" "4 1 0 2" "$(middle_of 3)" "$(middle_of 2)"
in_menu menu_key d
expect_order "the Menu key's \"&Delete\" by its access key" 4 1 2
no_command_ran "the Menu key's \"&Delete\" by its access key"
echo "ok: the Menu key and \"d\" delete the focused button"

# A right click on button 0 (Echo), then "Move Do&wn".
right_click() {
    find_origin
    local at
    at=$(middle_of "$1")
    xdotool mousemove $((origin_x + ${at%,*})) $((origin_y + ${at#*,})) click 3
}
right_click_0() { right_click 0; }
right_click_1() { right_click 1; }
in_menu right_click_0 w
expect_order "a right click's \"Move Do&wn\"" 1 4 2
echo "ok: a right click's \"Move Do&wn\" moves the button one place"

# The files the checks look for do appear when a command runs: the menu's "&Run" on Echo, now on place 1, runs
# it and the window closes.
in_menu right_click_1 r
wait_for 10 test -e "$work/ran-echo" || fail "the menu's \"&Run\" on Echo did not run its command"
wait_for 10 gone "User ToolBar" || fail "the window stayed open after a run"
[ "$(find "$work" -maxdepth 1 -name 'ran-*' | wc -l)" -eq 1 ] || fail "more than Echo's command ran"
echo "ok: the menu's \"&Run\" runs the button"

kill "$orvane_pid"
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
echo "1 passed, 0 failed"
