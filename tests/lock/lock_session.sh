# Sourced by the lock's end-to-end scripts after ../support/x_session.sh: the program's lock window, the ordinary
# two-click unlock with the password in $password, and the program's message boxes.

# shellcheck source=press_ok.sh
source "$(dirname "${BASH_SOURCE[0]}")/press_ok.sh"

# The program's copy beside the shipped installation file, whose password unlocks; the store in $store.
shipped_program() {
    mkdir -p "$work/config/Orvane"
    copy_program "$1"
    cp "$2" "$work/bin/orvane-installation.ini"
    password=$(sed -n 's/^InitialPassword=//p' "$2" | tr -d '\r')
    [ -n "$password" ] || fail "the installation file gives no InitialPassword"
    store="$work/config/Orvane/Orvane.ini"
}

# The lock window has no title; it is the program's window as wide as the screen.
lock_window() {
    local w width
    width=$(xwininfo -root | sed -n 's/^ *Width: //p')
    for w in $(xdotool search --onlyvisible --pid "$orvane_pid" 2>/dev/null); do
        if xwininfo -id "$w" | grep -q "Width: $width\$"; then
            echo "$w"
            return
        fi
    done
}
locked() { [ -n "$(lock_window)" ]; }
unlocked() { [ -z "$(lock_window)" ]; }

# Unlock, the password, Unlock again: the lock's own way back. Unlock lies at 284,516 in the lock window unless
# other device pixels are given (a scaled picture).
unlock() {
    local dialog x=${1:-284} y=${2:-516}
    xdotool mousemove --window "$(lock_window)" "$x" "$y" click 1
    wait_for 10 shown Password || fail "Unlock opened no password dialog"
    dialog=$(window_named Password)
    wait_for 10 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]' ||
        fail "the password dialog does not have the keyboard"
    xdotool type --delay 30 "$password"
    click_ok_until_gone "$dialog" || fail "the password was not accepted"
    xdotool mousemove --window "$(lock_window)" "$x" "$y" click 1
    wait_for 10 unlocked || fail "the second Unlock left the lock window up"
}

# A window of the program titled "Orvane" that is not the bar: a message box.
message_box() {
    xdotool search --all --onlyvisible --pid "$orvane_pid" --name '^Orvane$' 2>/dev/null | grep -vx "$bar" |
        head -n1
}
message_shown() { [ -n "$(message_box)" ]; }
# Whether the message box reads the text: a triple click on its first line selects all of it.
message_reads() {
    xdotool mousemove --window "$(message_box)" 80 18 click --repeat 3 --delay 100 1
    sleep 0.2
    xclip -o -selection primary -t UTF8_STRING 2>/dev/null | tr '\n' ' ' | grep -qF "$1"
}
# Waits for a message that reads the text, closes it with Enter.
expect_message() {
    wait_for 15 message_shown || fail "no message told: $1"
    wait_for 10 message_reads "$1" ||
        fail "the message does not read \"$1\": '$(xclip -o -selection primary -t UTF8_STRING 2>&1)'"
    xdotool mousemove --window "$(message_box)" 5 5 key Return
    wait_for 10 eval '! message_shown' || fail "the message did not close on Enter"
}

# The exit picture ends the program.
menu=36
quit() {
    xdotool mousemove --window "$bar" 20 $((menu + 352)) click 1
    expect_ended "the exit picture"
}
