#!/usr/bin/env bash
# The lock set to the user's login password ([Lock] Password=login), checked through PAM: the real program
# under icewm with pam_wrapper standing in for the system's PAM (a service file "orvane" of the test's own with
# pam_matrix and a password database of the test's own; the machine's PAM is never asked). The login
# password unlocks, a wrong one and the installation's initial password are refused, and "change Password" says
# where the login password is changed.
# Usage: tst_e2e_lock_login_password.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop xclip icewm timeout
wrapper=$(find /usr/lib /usr/lib64 -name libpam_wrapper.so 2>/dev/null | head -n1)
matrix=$(find /usr/lib /usr/lib64 -path '*pam_wrapper/pam_matrix.so' 2>/dev/null | head -n1)
[ -n "$wrapper" ] && [ -n "$matrix" ] || fail "pam_wrapper is not installed (Debian package libpam-wrapper)"
start_xvfb
start_icewm
private_program "$program"
printf '[Lock]\nPassword=login\n' >>"$work/bin/orvane-installation.ini"

login=Login-Only-4711
mkdir "$work/pam.d"
printf '%s:%s:orvane\n' "$(id -un)" "$login" >"$work/passdb"
printf 'auth required %s passdb=%s\naccount required %s passdb=%s\n' "$matrix" "$work/passdb" "$matrix" \
    "$work/passdb" >"$work/pam.d/orvane"
export PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$work/pam.d" LD_PRELOAD="$wrapper"
start_bar
# Types a password into the password dialog and presses Enter; true when it was accepted.
try_password() {
    wait_for 10 has_focus Password || fail "the password dialog does not have the keyboard"
    xdotool type --delay 30 "$1"
    xdotool key Return
    wait_for 20 eval 'gone Password || shown Login'
    gone Password
}

echo "A wrong password and the initial one are refused"
lock_by_command
press Unlock
wait_for 10 shown Password || fail "Unlock opened no password dialog"
for refused in not-the-login e2e-secret; do
    sleep 4.5
    if try_password "$refused"; then fail "the password \"$refused\" unlocked a lock set to the login password"; fi
    xdotool key Return
    wait_for 10 gone Login || fail "the refusal did not close on Enter"
done

echo "The login password unlocks"
sleep 4.5
try_password "$login" || fail "the login password was refused"
press Unlock
wait_for 10 unlocked || fail "Unlock after the login password left the lock up"

echo "change Password says where the login password is changed"
lock_by_command
press change
expect_message "The screen unlocks with your login password, which is changed with the system's own tools (for instance passwd in a terminal), not here."
if shown "Change Password"; then fail "change Password opened its dialog for the login password"; fi
unlock_with() { password=$1; unlock; }
unlock_with "$login"
quit
echo "1 passed, 0 failed"
