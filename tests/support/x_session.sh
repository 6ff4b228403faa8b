# Sourced by the end-to-end scripts: a work folder, an X server of their own, what they need to wait, fail and
# clean up, and the program's windows as a user finds them. The scripts keep the process ids they start in
# xvfb_pid, orvane_pid and icewm_pid (or wm_pid for another window manager). Every function the scripts share
# lives here or in a file sourced here, once: tst_shell_helpers fails on a function defined in two scripts.

# shellcheck source=script_base.sh
source "$(dirname "${BASH_SOURCE[0]}")/script_base.sh"

work=$(mktemp -d)
xvfb_pid=
orvane_pid=
icewm_pid=
wm_pid=
cleanup() {
    local pid
    for pid in "$icewm_pid" "$wm_pid" "$orvane_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it once it is ready. It must not reset when the program,
# its last client for a moment, goes. The screen is 1280x1024 unless another size is given (WIDTHxHEIGHT).
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# icewm on the script's X server, with its log in $work; waits until it manages the screen.
start_icewm() {
    icewm >"$work/icewm.log" 2>&1 &
    icewm_pid=$!
    wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
}

# A session runtime folder of the script's own, where the bar listens: $socket is its one-copy socket.
private_runtime_folder() {
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    socket="$XDG_RUNTIME_DIR/orvane-${DISPLAY//[^A-Za-z0-9._-]/_}.socket"
}

# Whether the program started as orvane_pid has ended (a zombie counts: its end is only not yet collected).
ended() { ! kill -0 "$orvane_pid" 2>/dev/null || grep -q '^State:.*zombie' "/proc/$orvane_pid/status" 2>/dev/null; }
# Waits for the program's end and fails unless it ended well; the argument says what should have ended it.
expect_ended() {
    wait_for 20 ended || fail "$1 did not end the program"
    local status=0
    # A bar started in the background by the command is not this shell's to collect: its end is all there is.
    [ -z "${orvane_background:-}" ] || orvane_pid=
    [ -z "$orvane_pid" ] || wait "$orvane_pid" || status=$?
    orvane_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
}
# The value of a key in the store file the script keeps in $store.
stored() { sed -n "s/^$1=//p" "$store"; }

# A copy of the program in $work/bin: the command, the bar it starts, the password module the bar loads on
# first use and the watcher of the programs it starts.
copy_program() {
    local module
    module="$(dirname "$1")/liborvane_crypto.so"
    [ -f "$module" ] || fail "the password module $module is missing"
    mkdir -p "$work/bin"
    cp "$1" "$work/bin/orvane"
    cp "$(dirname "$1")/orvane-bar" "$module" "$(dirname "$1")/liborvane_pam.so" "$(dirname "$1")/orvane-watcher" "$work/bin/"
    cp "$(dirname "$1")/orvane-lock-guard" "$work/bin/"
}

# A copy of the program in a folder of its own, beside an installation file that gives the tests' password, and
# the store it keeps in $store once started with XDG_CONFIG_HOME="$work/config".
private_program() {
    mkdir -p "$work/config/Orvane"
    copy_program "$1"
    printf '[Installation]\nInitialPassword=e2e-secret\n' >"$work/bin/orvane-installation.ini"
    store="$work/config/Orvane/Orvane.ini"
}

# Starts the copy in $work/bin with its store under $work/config and waits for its bar: $bar is the bar's window
# (the program's own and no dialog, so a message box titled alike is never taken for it), $orvane_pid the
# program.
bar=
start_bar() {
    XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
    orvane_pid=$!
    orvane_background=
    wait_for 30 eval 'bar=$(bar_window); [ -n "$bar" ]' || fail "no bar appeared"
}
# Makes $orvane_pid the bar a command started in the background (orvane --lock with no copy running): the
# process of the first window titled "Orvane" that names one (Qt's hidden leader window names none).
find_bar_process() {
    local w pid
    for w in $(xdotool search --all --name '^Orvane$' 2>/dev/null); do
        pid=$(xprop -id "$w" _NET_WM_PID | awk '/=/ {print $NF}')
        if [ -n "$pid" ]; then
            orvane_pid=$pid
            orvane_background=1
            return 0
        fi
    done
    return 1
}
# The bar: the program's window titled "Orvane" that is no dialog. A message box titled alike may come up with
# it, before or after it in the window list.
bar_window() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$orvane_pid" --name '^Orvane$' 2>/dev/null); do
        if ! xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG; then
            echo "$w"
            return
        fi
    done
}

# The shown window titled exactly so (a title may offer alternatives: '(Password|Change Password)'), whether it
# is shown, whether it is gone, and a click at a point of its client area, in pixels.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
shown() { [ -n "$(window_named "$1")" ]; }
gone() { [ -z "$(window_named "$1")" ]; }
# Whether that window has the keyboard.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(window_named "$1")" ]; }
click() {
    local wid
    wid=$(window_named "$1")
    [ -n "$wid" ] || fail "no window \"$1\" to click in"
    xdotool mousemove --window "$wid" "$2" "$3" click 1
}
# Whether that window has the keyboard, waited for, then the text typed into it at a person's speed.
type_into() {
    wait_for 10 has_focus "$1" || fail "the $1 window does not have the keyboard"
    xdotool type --delay 30 "$2"
}

# The bar's client area starts below its two menu lines; its pictures and buttons are tall enough to be hit
# whatever the font makes of the menu's height. A click at x, y of the client area; the exit picture ends the
# program; "&User Icons" opens "User ToolBar".
bar_menu_lines=36
click_bar() { xdotool mousemove --window "$bar" "$1" $((bar_menu_lines + $2)) click 1; }
quit() {
    click_bar 20 352
    expect_ended "the exit picture"
}
open_user_toolbar() {
    click_bar 24 $((384 + 16))
    wait_for 10 shown "User ToolBar" || fail "\"&User Icons\" opened no \"User ToolBar\""
}
# Whether the bar is minimized.
iconic() { xprop -id "$bar" WM_STATE | grep -q 'window state: Iconic'; }

# A window of the program titled "Orvane" that is not the bar: a message box.
message_box() {
    xdotool search --all --onlyvisible --pid "$orvane_pid" --name '^Orvane$' 2>/dev/null | grep -vx "$bar" |
        head -n1
}
message_shown() { [ -n "$(message_box)" ]; }
# The lines a message box broke its text into, put together again: after a '/' of a path with nothing between
# them, else with a space.
joined_lines() { awk '{ if (NR > 1) printf "%s", (last ~ /\/$/ ? "" : " "); printf "%s", $0; last = $0 } END {print ""}'; }
# Whether the message box reads the text: a triple click on its first line selects that line, and drawn on to
# the box's far corner the selection takes every line.
message_reads() {
    local box width height
    box=$(message_box)
    read -r width height <<<"$(size_of "$box" | tr x ' ')"
    [ -n "$height" ] || return 1
    xdotool mousemove --window "$box" 80 18 click --repeat 2 --delay 100 1 sleep 0.1 mousedown 1 sleep 0.1 \
        mousemove --window "$box" $((width - 4)) $((height - 4)) sleep 0.2 mouseup 1
    sleep 0.2
    xclip -o -selection primary -t UTF8_STRING 2>/dev/null | joined_lines | grep -qF "$1"
}
# Waits for a message that reads the text, closes it with Enter.
expect_message() {
    wait_for 15 message_shown || fail "no message told: $1"
    wait_for 10 message_reads "$1" ||
        fail "the message does not read \"$1\": '$(xclip -o -selection primary -t UTF8_STRING 2>&1)'"
    xdotool mousemove --window "$(message_box)" 5 5 key Return
    wait_for 10 eval '! message_shown' || fail "the message did not close on Enter"
}

# A window's size, WIDTHxHEIGHT, without numbers for a window gone meanwhile.
size_of() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h}'; }
# The rectangle around every monitor, WIDTHxHEIGHT: those a script lists in the array monitors (one
# WIDTHxHEIGHT+X+Y each, the primary first), else the screen.
all_monitors() {
    if [ -z "${monitors[0]+set}" ]; then
        size_of "$(xwininfo -root | awk '/Window id:/ {print $4}')"
        return
    fi
    printf '%s\n' "${monitors[@]}" | awk -F'[x+]' '{r = $3 + $1; b = $4 + $2; if (r > w) w = r; if (b > h) h = b}
        END {print w "x" h}'
}
# The lock window has no title: it is the program's window as large as all monitors together.
lock_window() {
    local w size
    size=$(all_monitors)
    for w in $(xdotool search --onlyvisible --pid "$orvane_pid" 2>/dev/null); do
        if [ "$(size_of "$w")" = "$size" ]; then
            echo "$w"
            return
        fi
    done
}
locked() { [ -n "$(lock_window)" ]; }
unlocked() { [ -z "$(lock_window)" ]; }
# The lock window's buttons, at their designed places inside the picture at -8,-8 of the primary monitor, which
# lies at the lock window's corner in every script.
press() {
    local x
    case $1 in
    Relock) x=232 ;;
    Unlock) x=284 ;;
    change) x=340 ;;
    *) fail "the lock has no button \"$1\"" ;;
    esac
    xdotool mousemove --window "$(lock_window)" "$x" 516 click 1
}
