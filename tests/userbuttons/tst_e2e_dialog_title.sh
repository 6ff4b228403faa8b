#!/usr/bin/env bash
# The real program under icewm on an X server of its own, driven by real input: the add dialog that "&Custom
# Icons" opens shows its whole title, in English and in German. The window manager cuts a title that does not
# fit short with an ellipsis, so the title bar as the dialog opens must carry as much of the title's ink as it
# does once the dialog is made far wider than its title needs.
# Usage: tst_e2e_dialog_title.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb icewm xdotool xprop xwininfo import convert
private_program "$program"
[ -f "$(dirname "$program")/translations/orvane_de.qm" ] || fail "no German translation beside $program"
cp -r "$(dirname "$program")/translations" "$work/bin/"
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"

# Far wider than any title of the dialog needs.
roomy_width=900
# The glyphs of a title's last word and more are lost to an ellipsis; a pixel or two may differ in the
# drawing.
ink_tolerance=4

# The dark pixels of the title bar above the client area, between the frame's side borders: the title's
# letters and the boxes' symbols, whose number does not change with the window's width.
title_ink() {
    local wid=$1 shot=$work/title.png x y w top side
    eval "$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print "x=" $NF} /Absolute upper-left Y/ {print "y=" $NF}
        /Width:/ {print "w=" $NF}')"
    IFS=, read -r side _ top _ <<<"$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')"
    [ -n "$top" ] || fail "icewm gave the dialog no frame"
    import -window root "$shot" || fail "no screenshot could be taken"
    convert "$shot" -crop "${w}x$((top - side - 1))+$x+$((y - top + side))" +repage -colorspace Gray \
        -threshold 40% -format '%[fx:round(w*h*(1-mean))]' info:
}

# Starts the program in the given environment, opens the add dialog by clicking "&Custom Icons", and compares
# its title bar as opened with the same title bar made roomy.
expect_whole_title() {
    local title=$1 shown roomy wid height
    shift
    env "$@" XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
    orvane_pid=$!
    wait_for 30 eval 'bar=$(bar_window); [ -n "$bar" ]' || fail "no bar appeared with $*"
    click_bar 24 $((416 + 16))
    wait_for 10 shown "$title" || fail "with $* \"&Custom Icons\" opened no \"$title\""
    wid=$(window_named "$title")
    wait_for 10 eval '[ -n "$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n "s/.*= *//p")" ]' ||
        fail "icewm did not frame \"$title\""
    wait_for 10 has_focus "$title" || fail "\"$title\" did not get the keyboard"
    sleep 0.5
    shown=$(title_ink "$wid")
    height=$(size_of "$wid" | cut -dx -f2)
    xdotool windowsize "$wid" "$roomy_width" "$height"
    wait_for 10 eval '[ "$(size_of "$wid" | cut -dx -f1)" = "$roomy_width" ]' ||
        fail "\"$title\" could not be made wider"
    sleep 0.5
    roomy=$(title_ink "$wid")
    [ "$roomy" -gt 0 ] || fail "no title seen in the title bar of \"$title\""
    [ "$shown" -ge $((roomy - ink_tolerance)) ] ||
        fail "with $* the title bar of \"$title\" shows $shown dark pixels as opened, $roomy when roomy: the title is cut"
    echo "ok: with $* \"$title\" shows its whole title ($shown dark pixels, $roomy when roomy)"
    kill "$orvane_pid"
    wait "$orvane_pid" 2>/dev/null || true
    orvane_pid=
}

expect_whole_title "Customize desktop" LANG=C LANGUAGE= LC_ALL= LC_MESSAGES=
expect_whole_title "Desktop anpassen" LANG=C LANGUAGE=de LC_ALL= LC_MESSAGES=
