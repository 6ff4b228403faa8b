#!/usr/bin/env bash
# The browser window's keys, typed as a person types them (xdotool) into the real program on an X server of its
# own under icewm, on pages served from 127.0.0.1, with the keyboard in the page and in the address box: Ctrl+L
# puts the keyboard into the address box with its text selected, so what is typed next replaces it; Alt+Left
# and Alt+Right go back and forward; F5 loads the page again; Ctrl+W closes the window. In the Downloads
# window Escape closes it. From the page's link to the address box every Tab shows where the focus went: the
# window looks different after each. The accessibility bus says where the focus is; it is only read, never
# used to press anything.
# Usage: tst_e2e_browser_keys.sh ORVANE WEBENGINE_MODULE
set -euo pipefail
ORVANE=$1
WEBENGINE_MODULE=$2

# shellcheck source=../e2e/a11y_session.sh
source "$(dirname "$0")/../e2e/a11y_session.sh" "$@"
for tool in compare import; do
    command -v "$tool" >/dev/null || fail "ImageMagick's $tool, which this test needs, is not installed"
done
start_desktop
# shellcheck source=browser_session.sh
source "$(dirname "$0")/browser_session.sh"
head -c 30000 /dev/urandom >"$work/site/archive.zip"
start_bar

# Pixels that a Tab stop must change in the window as it looks with no focus shown: a flat button's own hint of
# its focus changes some fifty, a focus frame round the smallest control (the page's link) some hundreds.
least_change=100
# How long a person takes between two keys, and after a click, before the next key.
pause=0.4

# What the browser process's accessibility bus says.
browser_a11y() { timeout 60 "$python" "$e2e_folder/atspi_tree.py" "$browser_pid" "$@"; }
# Where the focus is in the browser process, as a screen reader says it.
focus_now=
focus_is() {
    local status=0
    focus_now=$(browser_a11y focus "$@") || status=$?
    [ "$status" -le 1 ] || fail "where the focus is could not be read (status $status): $focus_now"
    return "$status"
}
# A person's click on the page, below its link: the keyboard goes into the page.
click_page() {
    xdotool mousemove --window "$window" 150 250 click 1
    sleep "$pause"
}
# Ctrl+L, then an address typed, then Enter.
address_by_keys() {
    xdotool key ctrl+l
    sleep "$pause"
    xdotool type --delay 30 "$1"
    xdotool key Return
}
in_address_box() { focus_is --role "combo box" || focus_is --role text; }
# The pages asked of the server so far, whichever page the window shows.
page_requests() { grep -c '"GET /[a-z]*\.html ' "$work/http.log" || true; }
more_requests_than() { [ "$(page_requests)" -gt "$1" ]; }

echo "Web opens the home page"
web
wait_for 60 find_window "First page" || fail "no browser window captioned \"First page\" appeared"
first=$window
browser_pid=$(xprop -id "$window" _NET_WM_PID | awk '/=/ {print $NF}')
[ -n "$browser_pid" ] || fail "the browser window names no process"
wait_for 10 has_keyboard "$window" || fail "the browser window did not get the keyboard"

echo "Ctrl+L in the page: the address box has the keyboard and its text selected"
click_page
xdotool key ctrl+l
wait_for 10 in_address_box || problem "Ctrl+L did not put the keyboard into the address box: $focus_now"
xdotool type --delay 30 "$site/second.html"
xdotool key Return
if wait_for 30 find_window "Second page"; then
    echo "ok: Ctrl+L, an address and Enter open it"
else
    problem "Ctrl+L, an address and Enter did not open it: the window is captioned $(xdotool getwindowname "$first")"
    window=$first
fi

echo "Ctrl+L in the address box, after typing there: its text is selected again"
xdotool key ctrl+l
sleep "$pause"
xdotool type --delay 30 "typed"
xdotool key ctrl+l
sleep "$pause"
xdotool type --delay 30 "$site/third.html"
xdotool key Return
if wait_for 30 find_window "Third page"; then
    echo "ok: Ctrl+L in the address box selects what was typed there"
else
    problem "Ctrl+L in the address box, an address and Enter did not open it: the window is captioned $(xdotool getwindowname "$first")"
fi
window=$first
click_page
xdotool key alt+Left
wait_for 30 find_window "Second page" || problem "Alt+Left after the third page did not go back to the second"
window=$first

echo "Alt+Left and Alt+Right in the page"
click_page
xdotool key alt+Left
if wait_for 30 find_window "First page"; then
    echo "ok: Alt+Left goes back"
else
    problem "Alt+Left in the page did not go back"
fi
window=$first
click_page
xdotool key alt+Right
if wait_for 30 find_window "Second page"; then
    echo "ok: Alt+Right goes forward"
else
    problem "Alt+Right in the page did not go forward"
fi
window=$first

echo "F5 in the page and in the address box"
before=$(page_requests)
click_page
xdotool key F5
if wait_for 20 more_requests_than "$before"; then
    echo "ok: F5 in the page loads it again"
else
    problem "F5 in the page did not load it again"
fi
before=$(page_requests)
xdotool key ctrl+l
sleep "$pause"
xdotool key F5
if wait_for 20 more_requests_than "$before"; then
    echo "ok: F5 in the address box loads the page again"
else
    problem "F5 in the address box did not load the page again"
fi

echo "Alt+Left in the address box"
xdotool key ctrl+l
sleep "$pause"
xdotool key alt+Left
if wait_for 30 find_window "First page"; then
    echo "ok: Alt+Left in the address box goes back"
else
    problem "Alt+Left in the address box did not go back"
fi
window=$first

echo "Tab from the page's link to the address box shows the focus at every stop"
# The window with the keyboard in the page, where nothing shows a focus: each stop must look different.
click_page
import -window "$window" "$work/unfocused.png"
reached=
for stop in $(seq 0 12); do
    xdotool key Tab
    sleep "$pause"
    import -window "$window" "$work/stop$stop.png"
    focus_is || true
    changed=$(compare -metric AE "$work/unfocused.png" "$work/stop$stop.png" null: 2>&1 || true)
    if ! [ "${changed%% *}" -ge "$least_change" ] 2>/dev/null; then
        problem "Tab to $focus_now changed $changed pixels of the window, less than $least_change: the focus is not seen"
    fi
    if in_address_box; then
        reached=1
        break
    fi
done
if [ -n "$reached" ]; then
    echo "ok: Tab reached the address box after $stop stops"
else
    problem "Tab from the page's link never reached the address box; last at $focus_now"
fi

echo "Escape in the Downloads window"
address_by_keys "$site/archive.zip"
wait_for 30 find_window "Save As" || fail "no \"Save As\" dialog for the .zip"
dialog=$window
window=$first
wait_for 10 has_keyboard "$dialog" || xdotool windowfocus --sync "$dialog"
xdotool key Return
downloads=
wait_for 30 eval 'downloads=$(windows_named Downloads | head -n1); [ -n "$downloads" ]' ||
    fail "the download is not listed"
xdotool mousemove --window "$downloads" 10 10 click 1
wait_for 10 has_keyboard "$downloads" || problem "a click in the Downloads window did not give it the keyboard"
sleep "$pause"
xdotool key Escape
if wait_for 10 eval '[ -z "$(windows_named Downloads)" ]'; then
    echo "ok: Escape closes the Downloads window"
else
    problem "Escape did not close the Downloads window"
fi
[ -n "$(windows_named "First page")" ] || problem "the browser window went with the Downloads window"

echo "Ctrl+W in the page"
window=$first
click_page
xdotool key ctrl+w
if wait_for 20 eval '[ -z "$(windows_named "First page")" ]'; then
    echo "ok: Ctrl+W closes the window"
else
    problem "Ctrl+W in the page did not close the window"
fi
alive || problem "the bar ended with the browser window"

report_problems
echo "1 passed, 0 failed"
