#!/usr/bin/env bash
# The real program under icewm on an X server of its own, driven by real input: a message box belongs to the
# window it came from (the window manager is told so), opens over that window's centre as far as the work area
# allows, shows the standard icon of its kind beside the application's title, and breaks a long path between
# words, never inside a name.
# Usage: tst_e2e_message_box.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb icewm xdotool xprop xwininfo xclip import convert python3
private_program "$program"
# The button table is full, so "&Ok" of the add dialog tells "Too Many Icons on desktop"; its first button
# starts a program that fails at once, which is told once "User ToolBar" has closed.
printf '#!/bin/sh\nexit 3\n' >"$work/bin/fails"
chmod +x "$work/bin/fails"
printf '[Settings]\nind=100\n0=%s\n1=Fails\n' "$work/bin/fails" >"$store"
# No system information program is installed; the first one looked for lies under a long path.
long_path=/opt/a/rather/long/folder/name/for/the/system/information/program/of/this/desktop/orvane-system-information
cat >>"$work/bin/orvane-installation.ini" <<INI
[Registry]
size=1
1\\key="HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\Shared Tools\\\\MSINFO"
1\\value=PATH
1\\candidates="$long_path|no-other-system-information"
INI
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

# How far, in pixels, a box's centre may lie from where it belongs.
centre_tolerance=3
# The standard icons are drawn in colour; the box's own text and face are grey.
least_icon_pixels=40
# The corner of the box that holds the icon; a text without one starts there too.
icon_room=56

# A window's outer rectangle, frame included: X Y WIDTH HEIGHT.
frame_rect() {
    local frame
    frame=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    xwininfo -id "$1" | awk -v frame="${frame:-0,0,0,0}" '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF}
        END {split(frame, f, ","); print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4]}'
}
workarea() { xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ' ' | cut -d, -f1-4 | tr , ' '; }
framed() { [ -n "$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')" ]; }

# The box is the owner's: the window manager is told, and the box's outer centre lies on the owner's, moved
# only as far as the work area needs.
expect_over() {
    local box=$1 owner=$2 what=$3 bx by bw bh ox oy ow oh ax ay aw ah want_x want_y
    xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$owner")" ||
        fail "the box of $what does not belong to its window: $(xprop -id "$box" WM_TRANSIENT_FOR)"
    read -r bx by bw bh <<<"$(frame_rect "$box")"
    read -r ox oy ow oh <<<"$(frame_rect "$owner")"
    read -r ax ay aw ah <<<"$(workarea)"
    want_x=$((ox + ow / 2 - bw / 2))
    want_y=$((oy + oh / 2 - bh / 2))
    want_x=$((want_x < ax ? ax : (want_x + bw > ax + aw ? ax + aw - bw : want_x)))
    want_y=$((want_y < ay ? ay : (want_y + bh > ay + ah ? ay + ah - bh : want_y)))
    local dx=$((bx - want_x)) dy=$((by - want_y))
    [ "${dx#-}" -le "$centre_tolerance" ] && [ "${dy#-}" -le "$centre_tolerance" ] ||
        fail "the box of $what is at $bx,$by ${bw}x$bh, expected about $want_x,$want_y over $ox,$oy ${ow}x$oh"
    echo "ok: the box of $what is at $bx,$by over its window at $ox,$oy ${ow}x$oh"
}

# The box's client area in a screenshot, as a PPM file.
box_picture() {
    local geometry
    geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h "+" x "+" y}')
    import -window root "$work/shot.png" || fail "no screenshot could be taken"
    convert "$work/shot.png" -crop "$geometry" +repage "$work/box.ppm"
}
# Counts, in the box's picture, the coloured pixels of the icon's corner (ICON) or the lines of text right of it
# (LINES); or gives where that text starts (FIRST: X Y).
picture_count() {
    PYTHONPATH="$(dirname "$0")/../support" python3 - "$work/box.ppm" "$1" "$icon_room" <<'PY'
import sys
from ppm import read_ppm
w, h, data = read_ppm(sys.argv[1])
at = 0
room = int(sys.argv[3])
px = lambda x, y: data[at + 3 * (y * w + x):at + 3 * (y * w + x) + 3]
if sys.argv[2] == "FIRST":
    dark = [(x, y) for y in range(h - 48) for x in range(room, w - 8) if max(px(x, y)) < 100]
    print(min(x for x, _ in dark), min(y for _, y in dark))
elif sys.argv[2] == "ICON":
    print(sum(1 for y in range(min(room, h)) for x in range(min(room, w))
              if max(px(x, y)) - min(px(x, y)) > 60))
else:
    # Rows with dark pixels right of the icon, above the buttons, in runs: one run a line.
    rows = [any(max(px(x, y)) < 100 for x in range(room, w - 8)) for y in range(h - 48)]
    print(sum(1 for y, dark in enumerate(rows) if dark and (y == 0 or not rows[y - 1])))
PY
}
expect_icon() {
    box_picture "$1"
    local count
    count=$(picture_count ICON)
    [ "$count" -ge "$least_icon_pixels" ] || fail "the box of $2 shows no icon ($count coloured pixels)"
    echo "ok: the box of $2 shows an icon ($count coloured pixels)"
}
close_box() {
    xdotool key Return
    wait_for 10 eval '! message_shown' || fail "the box of $1 did not close on Enter"
}

start_bar

echo "A box of the add dialog"
click_bar 24 $((416 + 16))
wait_for 10 shown "Customize desktop" || fail "\"&Custom Icons\" opened no \"Customize desktop\""
dialog=$(window_named "Customize desktop")
wait_for 10 framed "$dialog" || fail "icewm did not frame the add dialog"
click "Customize desktop" 196 76 # btnok
wait_for 10 message_shown || fail "a full table told nothing"
box=$(message_box)
wait_for 10 framed "$box" || fail "icewm did not frame the box"
expect_over "$box" "$dialog" "the add dialog"
# Looked at once it is drawn, before a selection colours its text.
sleep 0.5
expect_icon "$box" "the add dialog"
wait_for 10 message_reads "Too Many Icons on desktop" || fail "the box does not read \"Too Many Icons on desktop\""
close_box "the add dialog"

echo "A box of the About window, with a long path"
wait_for 10 gone "Customize desktop" || fail "the add dialog stayed open"
xdotool windowactivate --sync "$bar" key alt+a
wait_for 10 shown "About Orvane" || fail "Alt+A opened no \"About Orvane\""
about=$(window_named "About Orvane")
wait_for 10 framed "$about" || fail "icewm did not frame the About window"
wait_for 10 has_focus "About Orvane" || fail "the About window did not get the keyboard"
xdotool key alt+s
wait_for 10 message_shown || fail "\"&System Info...\" told nothing"
box=$(message_box)
wait_for 10 framed "$box" || fail "icewm did not frame the box"
told="No system information program was found; looked for: $long_path, no-other-system-information."
expect_over "$box" "$about" "the About window"
sleep 0.5
expect_icon "$box" "the About window"
# The lines of text the box shows, counted before anything of it is selected.
shown=$(picture_count LINES)
read -r text_x text_y <<<"$(picture_count FIRST)"
# Its lines as a drag over the whole text selects them: each ends at a space or after a '/' of the path, none
# inside a name.
read -r box_width box_height <<<"$(size_of "$box" | tr x ' ')"
xdotool mousemove --window "$box" "$text_x" $((text_y + 4)) mousedown 1 sleep 0.3 \
    mousemove --window "$box" $((box_width / 2)) $((box_height / 2)) sleep 0.3 \
    mousemove --window "$box" $((box_width - 4)) $((box_height - 4)) sleep 0.3 mouseup 1
wait_for 10 eval 'xclip -o -selection primary 2>/dev/null | grep -q "no-other-system-information\.\$"' ||
    fail "a drag over the box selected '$(xclip -o -selection primary 2>&1)', not all of its text"
selected=$(xclip -o -selection primary -t UTF8_STRING)
lines=$(printf '%s\n' "$selected" | wc -l)
[ "$lines" -ge 3 ] || fail "the long message was not broken into lines: '$selected'"
joined=$(printf '%s\n' "$selected" | awk '{ if (NR > 1) printf "%s", (last ~ /\/$/ ? "" : " "); printf "%s", $0; last = $0 }')
[ "$joined" = "$told" ] || fail "the message is broken inside a word: '$selected'"
# And the box shows just those lines: it broke none of them again by itself, after a hyphen.
[ "$shown" = "$lines" ] || fail "the box shows $shown lines of text for the $lines lines of its message: '$selected'"
echo "ok: the long path is broken between words, in $lines lines"
close_box "the About window"
xdotool key Escape
wait_for 10 gone "About Orvane" || fail "the About window did not close on Escape"

echo "A box that comes later, when the window it came from has gone"
open_user_toolbar
click "User ToolBar" 40 28 # the first user button
wait_for 10 gone "User ToolBar" || fail "the user button window stayed open after a run click"
wait_for 15 message_shown || fail "the failed program was not told"
box=$(message_box)
wait_for 10 framed "$box" || fail "icewm did not frame the box"
expect_over "$box" "$bar" "a program's end"
close_box "a program's end"
echo "PASS"
