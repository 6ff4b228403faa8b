#!/usr/bin/env bash
# The bar never hashes: the real program on an X server of its own under icewm, watched every 10 ms, never maps
# libcrypto (nor the password module that loads it), neither when it starts with a clear-text password in its
# store nor when it closes with the installation's password never used; in both runs the store holds a hash
# of the right password afterwards, and the upgraded one unlocks.
# Usage: tst_e2e_bar_never_hashes.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
# shellcheck source=lock_session.sh
source "$(dirname "$0")/lock_session.sh"
need Xvfb xdotool xwininfo xprop icewm python3
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
private_program "$program"

# Samples the bar's mappings until it ends; what mapped the hashing is written to $work/mapped.
watch_maps() {
    rm -f "$work/mapped"
    (
        while kill -0 "$orvane_pid" 2>/dev/null; do
            grep -E 'libcrypto|liborvane_crypto' "/proc/$orvane_pid/maps" >>"$work/mapped" 2>/dev/null && break
            sleep 0.01
        done
    ) &
    watcher_pid=$!
}
never_mapped() {
    wait "$watcher_pid" || true
    [ ! -s "$work/mapped" ] || fail "the bar mapped the hashing $1: $(head -n1 "$work/mapped")"
}
# Whether the store's pass is a hash of the password, checked here, outside the program.
hash_of() {
    python3 - "$(stored pass)" "$1" <<'PY'
import hashlib, hmac, sys
scheme, rounds, salt, key = (sys.argv[1].split("$") + ["", "", "", ""])[:4]
ok = scheme == "pbkdf2-sha256" and rounds.isdigit() and hmac.compare_digest(
    hashlib.pbkdf2_hmac("sha256", sys.argv[2].encode(), bytes.fromhex(salt), int(rounds)).hex(), key)
sys.exit(0 if ok else 1)
PY
}
bar_hashed() { hash_of "$password"; }

echo "A clear-text password in the store: upgraded at start by the child, then unlocks"
password="Clear tide 7"
printf '[Settings]\npass=%s\n' "$password" >"$store"
start_bar
watch_maps
wait_for 30 bar_hashed || fail "the clear-text password was not replaced by its hash: pass=$(stored pass)"
grep -q "$password" "$store" && fail "the clear-text password is still in the store"
click_bar 24 224
wait_for 10 locked || fail "the bar's lock button did not cover the screen"
unlock
quit
never_mapped "with a clear-text password at start"
bar_hashed || fail "the upgraded password did not survive the close: pass=$(stored pass)"

echo "No password stored, the installation's never used: hashed by the child as the bar closes"
rm -f "$store"
password=e2e-secret
start_bar
watch_maps
sleep 1
quit
never_mapped "with the installation's password at close"
bar_hashed || fail "the store holds no hash of the installation's password after the first close: pass=$(stored pass)"
