# Sourced by the lock's end-to-end scripts after ../support/x_session.sh (which finds the lock window and
# presses its buttons): the program beside the shipped installation file, and the ordinary two-click unlock with
# the password in $password.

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

# "orvane --lock" from the command line, with the store under $work; a failure fails the script.
lock_by_command() {
    XDG_CONFIG_HOME="$work/config" HOME="$work" timeout 30 "$work/bin/orvane" --lock >"$work/out" 2>&1 ||
        fail "orvane --lock failed: $(cat "$work/out")"
}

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

# The bar's client area starts below its two menu lines (see x_session.sh).
menu=$bar_menu_lines
