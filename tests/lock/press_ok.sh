# Sourced by the lock's end-to-end scripts after ../support/x_session.sh.

# Clicks OK of the password dialog (the window id given) until the dialog takes it and goes: after a refused
# password OK answers only once the wait is over. A click, not Enter: Enter pressed just as the dialog goes
# would reach the lock's focused button, while a click there after the dialog has gone lands on the lock's bare
# picture (the dialog lies clear of the lock's buttons). OK's middle lies at 70,81 of the dialog's 250x103
# pixels, at whatever scale.
click_ok_until_gone() {
    local dialog=$1 x y w h ok_x ok_y
    read -r x y w h < <(xwininfo -id "$dialog" | awk '/Absolute upper-left X/ {x = $NF}
        /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
    ok_x=$((x + w * 70 / 250))
    ok_y=$((y + h * 81 / 103))
    wait_for 10 eval 'xdotool mousemove "$ok_x" "$ok_y" click 1; sleep 0.3
        ! xwininfo -id "$dialog" | grep -q "Map State: IsViewable"'
}
