#!/usr/bin/env bash
# What the user stored survives the real program on an X server of its own, driven by real input: a stored
# hash this build cannot check is kept byte for byte and the lock refuses to engage with a message instead of
# locking the user out; without the module that hashes passwords the lock says so and no password is stored,
# not even in clear; a save that fails at exit (the disk full) offers Retry and keeps the program open until
# the user chooses, and "Quit without saving" is the only way to drop the changes.
# Usage: tst_e2e_store.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool xwininfo
mounted=
trap '[ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true; cleanup' EXIT
start_xvfb

mkdir -p "$work/bin" "$work/config/Orvane"
copy_program "$program"
printf '[Installation]\nInitialPassword=e2e-secret\n' >"$work/bin/orvane-installation.ini"
folder="$work/config/Orvane"
store="$folder/Orvane.ini"

named_of_ours() { xdotool search --all --onlyvisible --pid "$orvane_pid" --name '^Orvane$' 2>/dev/null; }
answer() { # keys for the message box
    xdotool mousemove --window "$(message_box)" 5 5 key "$@"
}
menu=36
exit_picture() { xdotool mousemove --window "$bar" 20 $((menu + 352)) click 1; }
# Clicks the lock picture and expects a message, answered with Enter, instead of a locked screen.
lock_refused() {
    xdotool mousemove --window "$bar" 24 $((menu + 224)) click 1
    wait_for 10 message_shown || fail "the lock showed no message about $1"
    locked && fail "the screen was locked despite $1"
    answer Return
    wait_for 10 eval '! message_shown' || fail "the message did not close on Enter"
}

echo "A stored hash this build cannot check is kept byte for byte, and the lock says so"
foreign='pbkdf2-sha256$20000001$00112233445566778899AABBCCDDEEFF$'$(printf 'AB%.0s' {1..32})
printf '[Settings]\nind=1\n0=cmd-a\n1=Alpha\npass=%s\n' "$foreign" >"$store"
start_bar
lock_refused "a stored password it cannot check"
exit_picture
expect_ended "the exit picture"
[ "$(stored pass)" = "$foreign" ] || fail "the stored hash became '$(stored pass)'"
[ "$(stat -c %a "$store")" = 600 ] || fail "the store holding the hash has mode $(stat -c %a "$store")"

echo "Without its password module the program says so, does not lock, and stores no password"
mv "$work/bin/liborvane_crypto.so" "$work/crypto-module"
rm -f "$store"
start_bar
lock_refused "a missing password module"
exit_picture
wait_for 10 message_shown || fail "the save at exit did not say the password could not be set"
answer Return
expect_ended "the exit picture"
[ -z "$(stored pass)" ] || fail "a password was stored without its module: '$(stored pass)'"
grep -q 'e2e-secret' "$store" && fail "the password was stored in clear"
mv "$work/crypto-module" "$work/bin/liborvane_crypto.so"

echo "A store that cannot be read is told at start-up and never written over"
rm -f "$store"
mkdir -p "$store/kept" # a folder where the file belongs: unreadable, even for root
XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
orvane_pid=$!
wait_for 30 eval '[ -n "$(named_of_ours)" ]' || fail "neither a message nor the bar appeared"
[ "$(named_of_ours | wc -l)" -eq 1 ] && ! xwininfo -id "$(named_of_ours)" | grep -q 'Width: 51$' ||
    fail "the bar came up without telling that the store cannot be read"
xdotool mousemove --window "$(named_of_ours)" 5 5 key Return
wait_for 30 eval 'bar=$(named_of_ours | head -n1); [ -n "$bar" ] && xwininfo -id "$bar" | grep -q "Width: 51$"' ||
    fail "no bar appeared after the message"
exit_picture
wait_for 10 message_shown || fail "closing without a way to save said nothing"
answer alt+q
expect_ended "Quit without saving"
[ -d "$store/kept" ] || fail "the unreadable store was written over"
rm -rf "$store"

# A full disk: a small file system of its own where the system lets the test make one, else a file put where
# the store's folder belongs while the program runs, which no save can get past either.
rm -f "$store"
fill_disk() {
    if [ -n "$mounted" ]; then
        dd if=/dev/zero of="$folder/filler" bs=1k 2>/dev/null || true
    else
        mv "$folder" "$folder.away"
        printf 'not a folder\n' >"$folder"
    fi
}
free_disk() {
    if [ -n "$mounted" ]; then
        rm -f "$folder/filler"
    else
        rm -f "$folder"
        mv "$folder.away" "$folder"
    fi
}
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k,mode=700 tmpfs "$folder" 2>/dev/null; then
    mounted=$folder
    echo "(on a full 64 KiB tmpfs)"
else
    echo "(with a file put where the store's folder belongs)"
fi
printf '[Settings]\nind=1\n0=cmd-a\n1=Alpha\n' >"$store"

echo "A save that fails at exit offers Retry and keeps the program until the user chooses"
start_bar
fill_disk
exit_picture
wait_for 10 message_shown || fail "the failed save at exit showed no message"
sleep 1
ended && fail "the program ended with its changes unsaved"
xdotool search --onlyvisible --pid "$orvane_pid" >/dev/null || fail "no window of the program is left"
free_disk
answer Return # Retry, the default
expect_ended "Retry after room was made"
[ "$(stored ind)" = 1 ] || fail "after Retry \"ind\" is '$(stored ind)'"
[ "$(stored 1)" = Alpha ] || fail "after Retry the button is '$(stored 1)'"
stored pass | grep -Eqx 'pbkdf2-sha256\$600000\$[0-9a-f]{32}\$[0-9a-f]{64}' || fail "after Retry pass is '$(stored pass)'"

echo "\"Quit without saving\" is the one way to drop the changes"
start_bar
fill_disk
exit_picture
wait_for 10 message_shown || fail "the failed save at exit showed no message"
answer Escape # closing the box is not a choice to drop the changes
sleep 1
message_shown || fail "Escape took the message away"
ended && fail "Escape ended the program without saving"
answer alt+q
expect_ended "Quit without saving"
free_disk
echo "1 passed, 0 failed"
