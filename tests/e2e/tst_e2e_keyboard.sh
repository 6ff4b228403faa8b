#!/usr/bin/env bash
# The real program driven by the keyboard alone, on an X server of its own under icewm: every key goes to the
# window that has the focus, as a user's keys do (no mouse once the program is started). From the bar Tab
# reaches the lock picture and Space locks; Tab, Space and the password open the lock again. Tab reaches "User
# Icons" and, in User ToolBar, "Add Button"; the add dialog starts in the command box, Tab leads on to the
# caption, and Enter there adds the button while Escape closes the dialog without adding; in User ToolBar Tab
# reaches the new button and Space runs its command. The accessibility bus says where the focus is after each
# Tab; it is only read, never used to press anything. Each step starts the program afresh, so that one run
# tells every step that fails.
# Usage: tst_e2e_keyboard.sh ORVANE INSTALLATION_FILE
set -euo pipefail
program=$1
installation=$2

# shellcheck source=a11y_session.sh
source "$(dirname "$0")/a11y_session.sh" "$@"
shipped_program "$program" "$installation"
start_desktop

# One button of the user's before the test adds its own, so that the new one is not where the focus starts.
first_command="/usr/bin/touch $work/first-ran"
first_caption="Notes"
# The new button: a program run without a shell, so a full path, and a file that shows it ran.
new_command="/usr/bin/touch $work/ran"
new_caption="Trace"
printf '[Settings]\nind=1\n0=%s\n1=%s\n' "$first_command" "$first_caption" >"$store"

# Ends the program, which is then sure to write nothing more into the store.
stop_program() {
    [ -n "$orvane_pid" ] || return 0
    kill "$orvane_pid" 2>/dev/null || true
    wait_for 10 ended || kill -9 "$orvane_pid" 2>/dev/null || true
    wait "$orvane_pid" 2>/dev/null || true
    orvane_pid=
}
# The program started again with the keyboard in its bar; false, with the problem kept, when the bar does not
# get the keyboard.
fresh_bar() {
    stop_program
    start_bar
    a11y wait --title Orvane >/dev/null || fail "the bar is not on the accessibility bus: $(a11y windows 2>&1)"
    wait_for 10 has_keyboard "$bar" || {
        problem "the bar did not get the keyboard when it came up (the focus is on $(xdotool getwindowfocus))"
        return 1
    }
}

# Whether the focus is on what is named or described so; where it is in $focus_now.
focus_now=
focus_on() {
    local status=0
    focus_now=$(a11y focus --is "$1") || status=$?
    [ "$status" -le 1 ] || fail "where the focus is could not be read (status $status): $focus_now"
    return "$status"
}
# Presses Tab until the focus is on what is named or described so; false, with the problem and the way the
# focus went kept, once the focus comes back to where it was or stays put.
tab_to() {
    local text=$1 went=() previous
    focus_on "$text" && return 0
    went+=("$focus_now")
    while [ "${#went[@]}" -le 40 ]; do
        previous=$focus_now
        xdotool key Tab
        # The focus moves a moment after the key.
        for _ in 1 2 3 4 5 6; do
            focus_on "$text" && return 0
            [ "$focus_now" = "$previous" ] || break
            sleep 0.3
        done
        if [ "$focus_now" = "$previous" ] || printf '%s\n' "${went[@]}" | grep -qxF -- "$focus_now"; then
            break
        fi
        went+=("$focus_now")
    done
    problem "Tab never reached \"$text\"; the focus went:"$'\n'"$(printf '  %s\n' "${went[@]}")"$'\n'"  then $focus_now"$'\n'"The showing windows say:"$'\n'"$(a11y texts 2>&1 | sed 's/^/  /')"
    return 1
}

# Opens a window with the focused control's key and waits for it to show and to get the keyboard.
press_for_window() {
    local key=$1 title=$2 what=$3 window
    xdotool key "$key"
    wait_for 10 shown "$title" || {
        problem "$key on \"$what\" opened no window \"$title\""
        return 1
    }
    window=$(window_named "$title")
    wait_for 10 has_keyboard "$window" || {
        problem "the window \"$title\" did not get the keyboard (the focus is on $(xdotool getwindowfocus))"
        return 1
    }
}

open_user_toolbar_by_keys() { tab_to "User Icons" && press_for_window space "User ToolBar" "User Icons"; }
open_add_dialog() {
    open_user_toolbar_by_keys && tab_to "Add Button" && press_for_window space "Customize desktop" "Add Button"
}
# The add dialog must start in the command box: typed anywhere else, the command's blank would press a button.
in_command_box() {
    local where
    where=$(a11y focus --role text) || {
        problem "the add dialog does not start in the command box: the focus is on $where"
        return 1
    }
}

# Unlock, the password, Unlock again: all by the keyboard.
keyboard_unlock() {
    tab_to Unlock && press_for_window space Password Unlock || return 1
    xdotool type --delay 30 "$password"
    xdotool key Return
    wait_for 10 gone Password || {
        problem "Enter in the password dialog did not take the password"
        return 1
    }
    tab_to Unlock || return 1
    xdotool key space
    wait_for 10 unlocked || problem "Space on Unlock, after the password, left the lock window up"
}

echo "The lock picture by Tab and Space"
if fresh_bar && tab_to "Lock Desktop"; then
    xdotool key space
    if wait_for 15 locked; then
        echo "ok: Space on \"Lock Desktop\" locks the screen"
        keyboard_unlock && echo "ok: the keyboard opens the lock again"
    else
        problem "Space on \"Lock Desktop\" did not lock the screen"
    fi
fi

echo "A button added with the keyboard: the command, Tab, the caption, Enter"
if fresh_bar && open_add_dialog && in_command_box; then
    xdotool type --delay 30 "$new_command"
    xdotool key Tab
    xdotool type --delay 30 "$new_caption"
    xdotool key Return
    if ! wait_for 10 gone "Customize desktop"; then
        problem "Enter in the caption box did not add the button: the add dialog stayed open"
    elif [ "$(stored ind)" != 2 ] || [ "$(stored 2)" != "$new_command" ] || [ "$(stored 3)" != "$new_caption" ]; then
        problem "after Enter the store holds: $(sed -n '/^\[Settings\]/,/^\[/p' "$store" | tr '\n' ' ')"
    else
        echo "ok: the button added with the keyboard is in the store"
    fi
fi

echo "The new button run with the keyboard: Tab to it, Space"
stop_program
if [ "$(stored 2)" != "$new_command" ]; then
    # Written here when the keyboard could not add it, so that running it is tested all the same.
    echo "(the new button is written into the store by the test)"
    printf '[Settings]\nind=2\n0=%s\n1=%s\n2=%s\n3=%s\n' "$first_command" "$first_caption" "$new_command" \
        "$new_caption" >"$store"
fi
if fresh_bar && open_user_toolbar_by_keys && tab_to "$new_caption"; then
    xdotool key space
    if ! wait_for 10 test -e "$work/ran"; then
        problem "Space on the button \"$new_caption\" did not run its command"
    elif [ -e "$work/first-ran" ]; then
        problem "Space on the button \"$new_caption\" ran \"$first_caption\" too"
    else
        echo "ok: Space on the new button runs its command"
    fi
fi

echo "Escape closes the add dialog without adding"
stop_program
before=$(sed -n '/^\[Settings\]/,/^\[/p' "$store")
if fresh_bar && open_add_dialog; then
    # Something typed that Enter would add; no blank in it, which would press a button the focus is on.
    xdotool type --delay 30 /usr/bin/false
    xdotool key Escape
    if ! wait_for 10 gone "Customize desktop"; then
        problem "Escape left the add dialog open"
    elif [ "$(sed -n '/^\[Settings\]/,/^\[/p' "$store")" != "$before" ]; then
        problem "Escape changed the store: $(sed -n '/^\[Settings\]/,/^\[/p' "$store" | tr '\n' ' ')"
    else
        echo "ok: Escape closes the add dialog and adds nothing"
    fi
fi

report_problems
echo "1 passed, 0 failed"
