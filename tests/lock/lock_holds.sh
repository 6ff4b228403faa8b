# Sourced by the end-to-end tests of the lock on a real window manager, once their X server, monitors and
# window manager run. The lock must cover the whole of every monitor (the panels' place included), keep every
# key and click from the window manager and the bar, keep its dialogs usable in front of it, and give
# everything back after the unlock.
# Needs x_session.sh sourced, and: program, installation (its file), picture (the lock's bitmap), x_grab (the
# grab probe), monitors (one WIDTHxHEIGHT+X+Y a monitor, the primary first).

# shellcheck source=lock_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/lock_session.sh"

holder_pid=
other_pid=
trap 'for pid in "$holder_pid" "$other_pid"; do if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; done
cleanup' EXIT

shipped_program "$program" "$installation"

# The program's windows on the screen.
windows() { xdotool search --onlyvisible --pid "$orvane_pid" 2>/dev/null | sort; }
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
# The top-level window (a window manager's frame, or the window itself) that holds a window.
top_level() {
    local w=$1 parent
    while :; do
        parent=$(xwininfo -tree -id "$w" | awk '/Parent window id:/ {print $4}')
        if [ -z "$parent" ] || [ "$((parent))" -eq "$((root))" ]; then
            printf '%d\n' "$w"
            return
        fi
        w=$parent
    done
}
# The place of a window with its frame, WxH+X+Y.
place_of() {
    xwininfo -id "$(top_level "$1")" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h "+" x "+" y}'
}
# Whether the first window shows in front of the second (xwininfo lists the stack top first).
in_front_of() {
    local front behind
    front=$(top_level "$1")
    behind=$(top_level "$2")
    local id
    xwininfo -root -children | awk '/^ +0x/ {print $1}' | while read -r id; do printf '%d\n' "$id"; done |
        awk -v f="$front" -v b="$behind" '$1 == f {print "front"; exit} $1 == b {print "behind"; exit}' | grep -q front
}

# The colour (#RRGGBB) at a point of a picture.
colour_at() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | sed -n 's/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p' | tail -n1
}
# The mean colour of a rectangle WxH+X+Y of a picture, as "R G B" from 0 to 255.
mean_of() {
    convert "$1" -crop "$2" +repage -scale '1x1!' -depth 8 txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | tail -n1
}
# The screenshots are kept in the folder ORVANE_E2E_SHOTS names, if it is set, for a person to look at.
shoot() {
    import -window root "$work/$1.png" || fail "no screenshot could be taken"
    if [ -n "${ORVANE_E2E_SHOTS:-}" ]; then cp "$work/$1.png" "$ORVANE_E2E_SHOTS/$(basename "$0" .sh)-$1.png"; fi
}

# The whole of every monitor shows the lock: its background all over but for its picture, which lies at the
# primary monitor's corner. Checked on a screenshot, pixel by pixel.
# Places to leave out (the lock's dialogs) follow the name and the description, as WxH+X+Y.
expect_covered() {
    local x y report shown_mean picture_mean place exceptions=()
    for place in "${@:3}"; do exceptions+=(--except "$place"); done
    shoot "$1"
    convert "$work/$1.png" "$work/$1.ppm"
    IFS='x+' read -r _ _ x y <<<"${monitors[0]}"
    # A point of the primary monitor beyond the picture gives the background.
    report=$(python3 "$checker" "$work/$1.ppm" "$((x + 900)),$((y + 700))" "${exceptions[@]}" "${monitors[@]}") ||
        fail "$2: the screen is not covered: $report"
    # The picture: the upper part (no buttons on it) matches the bitmap, which starts 8 pixels up and left. A
    # dialog may lie over it.
    [ ${#exceptions[@]} -eq 0 ] || return 0
    shown_mean=$(mean_of "$work/$1.png" "760x380+$((x + 8))+$((y + 8))")
    picture_mean=$(mean_of "$picture" "760x380+16+16")
    awk -v a="$shown_mean" -v b="$picture_mean" 'BEGIN {split(a, p); split(b, q)
        for (i = 1; i <= 3; i++) if (p[i] - q[i] > 4 || q[i] - p[i] > 4) exit 1}' ||
        fail "$2: the lock's picture is not at the primary monitor's corner ($shown_mean against $picture_mean)"
}
# The same check fails on the desktop before the lock: there is something to cover.
expect_uncovered() {
    local x y
    shoot "$1"
    convert "$work/$1.png" "$work/$1.ppm"
    IFS='x+' read -r _ _ x y <<<"${monitors[0]}"
    if python3 "$checker" "$work/$1.ppm" "$((x + 900)),$((y + 700))" "${monitors[@]}" >/dev/null; then
        fail "$2: the desktop is one colour already, so the coverage check would prove nothing"
    fi
}

# Places in the bar's client area, below its two menu lines.
click_lock_button() { click_bar 24 224; }
click_exit() { click_bar 20 352; }
click_custom_icons() { click_bar 24 431; }
check_lock_holds() {
    # Another program's window on the last monitor, for the lock to cover.
    IFS='x+' read -r _ _ x y <<<"${monitors[-1]}"
    display -title "another program" -geometry "+$((x + 300))+$((y + 200))" "$picture" &
    other_pid=$!
    wait_for 20 shown "another program" || fail "the other program's window did not come up"
    start_bar
    expect_uncovered before "before the lock"
    click_lock_button
    wait_for 10 locked || fail "the bar's lock button did not cover the screen ($(windows | tr '\n' ' '))"
    local lock before
    lock=$(lock_window)
    expect_covered locked "locked"
    [ "$("$x_grab" probe)" = "$(printf 'keyboard taken\npointer taken')" ] ||
        fail "the lock does not hold the keyboard and the pointer: $("$x_grab" probe | tr '\n' ' ')"
    before=$(windows)

    echo "Keys and clicks of a passer-by"
    local keys
    for keys in alt+Tab alt+u alt+c alt+w alt+a alt+F4 ctrl+alt+d super+d ctrl+alt+Right ctrl+alt+Left \
        alt+space super; do
        xdotool key "$keys"
    done
    click_exit
    click_custom_icons
    # The places of the panels: the corners and the middle of each edge of every monitor.
    local monitor w h x y
    for monitor in "${monitors[@]}"; do
        IFS='x+' read -r w h x y <<<"$monitor"
        for point in "2 2" "$((w / 2)) 2" "$((w - 3)) 2" "2 $((h - 3))" "$((w / 2)) $((h - 3))" \
            "$((w - 3)) $((h - 3))" "2 $((h / 2))" "$((w - 3)) $((h / 2))"; do
            read -r px py <<<"$point"
            xdotool mousemove $((x + px)) $((y + py)) click 1 click 3
        done
    done
    # Whatever got through shows within moments; nothing is expected, so there is nothing to wait for.
    sleep 2
    kill -0 "$orvane_pid" 2>/dev/null || fail "the program ended while locked"
    [ "$(windows)" = "$before" ] || fail "windows came or went while locked: $(windows | tr '\n' ' ')"
    [ "$(lock_window)" = "$lock" ] || fail "the lock window changed"
    expect_covered "after-keys" "after the keys and clicks"
    # What the session checks besides, while locked (a monitor added).
    if declare -F while_locked >/dev/null; then while_locked; fi

    echo "The dialogs stay usable in front of the lock"
    press Unlock
    wait_for 10 shown Password || fail "Unlock opened no password dialog"
    in_front_of "$(window_named Password)" "$lock" || fail "the password dialog is behind the lock"
    # Nothing the window manager keeps above a dialog (a panel) shows through while the dialog is up.
    expect_covered dialog "with the password dialog up" "$(place_of "$(window_named Password)")"
    type_into Password "not the password"
    xdotool key Return
    wait_for 10 shown Login || fail "a wrong password was not refused"
    in_front_of "$(window_named Login)" "$lock" || fail "the refusal is behind the lock"
    xdotool key Return
    wait_for 10 gone Login || fail "the Login message did not close on Enter"
    type_into Password "$password"
    # OK answers once the wait after the refusal is over.
    click_ok_until_gone "$(window_named Password)" || fail "the right password was not accepted"
    locked || fail "accepting the password closed the lock before Unlock"
    press Unlock
    wait_for 10 unlocked || fail "the second Unlock left the lock up"

    [ "$("$x_grab" probe)" = "$(printf 'keyboard free\npointer free')" ] ||
        fail "the unlock did not give back the keyboard and the pointer: $("$x_grab" probe | tr '\n' ' ')"

    echo "The bar answers again"
    click_custom_icons
    wait_for 10 shown "Customize desktop" || fail "the bar did not answer after the unlock"
    type_into "Customize desktop" ""
    xdotool key alt+c
    wait_for 10 gone "Customize desktop" || fail "the add dialog's access key Alt+C (Cancel) did nothing"

    echo "Another program holds the keyboard: the lock says so instead of showing"
    "$x_grab" hold >"$work/holder.out" &
    holder_pid=$!
    wait_for 10 grep -q held "$work/holder.out" || fail "the stand-in could not take the keyboard"
    local bar_before
    bar_before=$(windows)
    click_lock_button
    wait_for 15 eval '[ "$(windows | wc -l)" -gt "$(echo "$bar_before" | wc -l)" ]' ||
        fail "a lock that could not keep the keyboard said nothing"
    unlocked || fail "a lock that cannot keep the keyboard was shown"
    kill "$holder_pid"
    wait "$holder_pid" 2>/dev/null || true
    holder_pid=
    xdotool key Return
    wait_for 10 eval '[ "$(windows)" = "$bar_before" ]' || fail "the message did not close on Enter"
    click_exit
    wait_for 20 eval '! kill -0 "$orvane_pid" 2>/dev/null' || fail "the exit picture did not end the program"
    wait "$orvane_pid" || fail "the program ended with an error"
    orvane_pid=
}
