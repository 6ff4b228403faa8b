#!/usr/bin/env bash
# The lock explains its second step and looks finished, on the real program under icewm at 1920x1080: the
# screen beyond the 800x600 picture carries the picture's edges on, not a flat grey; by the keyboard alone,
# Enter on Unlock, the password and Enter show "Password accepted..." below the buttons and a second Enter
# unlocks; the word that the installation's initial password is in force comes with the first such unlock of a
# run only, and not once the password was changed; a new password's confirmation that differs is refused before
# the current password is checked.
# Usage: tst_e2e_lock_accepted.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xclip icewm import convert python3 timeout
start_xvfb 1920x1080
start_icewm
private_program "$program"
password=e2e-secret

# The screen as a binary PPM in $work/shot.ppm.
screenshot_ppm() { import -window root "$work/shot.png" && convert "$work/shot.png" -depth 8 "$work/shot.ppm"; }
# Asks the shot: "surround" checks pixels beyond the picture against the picture's edge next to them; "note N"
# prints how many light (text) pixels the note's Nth line holds below the buttons.
ask() {
    PYTHONPATH="$(dirname "$0")/../support" python3 - "$work/shot.ppm" "$@" <<'PY'
import sys
from ppm import read_ppm
width, _, pixels = read_ppm(sys.argv[1])
def at(x, y):
    return tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
if sys.argv[2] == "surround":
    # Beyond the picture's right edge (it shows to x 784) and below it (to y 592), against the picture there.
    for far, near in (((1900, 40), (760, 40)), ((1900, 250), (760, 250)), ((1900, 1070), (760, 588)),
                      ((300, 1070), (300, 588)), ((1200, 700), (760, 588))):
        got, edge = at(*far), at(*near)
        if got == (239, 239, 239) or max(abs(a - b) for a, b in zip(got, edge)) > 48:
            sys.exit(f"{far} shows {got}, the picture's edge at {near} is {edge}")
    print("carried on")
else:
    line = int(sys.argv[3])
    top = 545 + (line - 1) * 14
    bands = [(top, top + 14)] if line == 1 else [(top, 592)]
    print(sum(1 for a, b in bands for y in range(a, b) for x in range(0, 784) if min(at(x, y)) > 200))
PY
}
# Enter on the focused Unlock, the password typed and Enter: the dialog must take it.
unlock_by_keys() {
    xdotool key Return
    wait_for 10 shown Password || fail "Enter on Unlock opened no password dialog"
    type_into Password "$1"
    xdotool key Return
    wait_for 20 gone Password || fail "the password was not accepted"
    sleep 0.3
}

start_bar
echo "The screen beyond the picture carries the picture on"
lock_by_command
screenshot_ppm
ask surround >/dev/null || fail "the lock's surround: $(ask surround 2>&1)"
[ "$(ask note 1)" -eq 0 ] || fail "a note shows below the buttons before any password was given"

echo "By the keyboard alone: the accepted password is told, with the initial password's word, and Enter unlocks"
unlock_by_keys "$password"
screenshot_ppm
[ "$(ask note 1)" -gt 50 ] || fail "nothing says the password was accepted"
[ "$(ask note 2)" -gt 50 ] || fail "nothing says the initial password is in force"
xdotool key Return
wait_for 10 unlocked || fail "Enter after the accepted password did not unlock"

echo "The initial password's word comes once a run"
lock_by_command
unlock_by_keys "$password"
screenshot_ppm
[ "$(ask note 1)" -gt 50 ] || fail "the second accepted password is not told"
[ "$(ask note 2)" -eq 0 ] || fail "the initial password's word came a second time"
xdotool key Return
wait_for 10 unlocked || fail "Enter after the accepted password did not unlock"
quit

echo "Once the password was changed, a new run says nothing of the initial password"
start_bar
lock_by_command
press change
wait_for 10 shown "Change Password" || fail "change Password opened no dialog"
# A confirmation that differs is told at once, before the current password (a wrong one here) is checked.
type_into "Change Password" not-the-current
xdotool key alt+n
xdotool type --delay 30 Own-Choice-22
xdotool key alt+c
xdotool type --delay 30 Own-Choice-23
xdotool key Return
expect_message "New Password Not Confirmed"
shown "Change Password" || fail "the change dialog went away with the refusal"
xdotool key Escape
wait_for 10 gone "Change Password" || fail "Escape did not close the change dialog"
press change
wait_for 10 shown "Change Password" || fail "change Password opened no dialog"
type_into "Change Password" "$password"
xdotool key alt+n
xdotool type --delay 30 Own-Choice-22
xdotool key alt+c
xdotool type --delay 30 Own-Choice-22
xdotool key Return
wait_for 20 gone "Change Password" || fail "the change was not accepted"
press Unlock
wait_for 10 shown Password || fail "Unlock opened no password dialog"
type_into Password Own-Choice-22
xdotool key Return
wait_for 20 gone Password || fail "the new password was not accepted"
sleep 0.3
screenshot_ppm
[ "$(ask note 1)" -gt 50 ] || fail "the accepted new password is not told"
[ "$(ask note 2)" -eq 0 ] || fail "the initial password's word came after the password was changed"
xdotool key Return
wait_for 10 unlocked || fail "Enter after the accepted password did not unlock"
quit
echo "1 passed, 0 failed"
