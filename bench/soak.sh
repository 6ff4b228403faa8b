#!/usr/bin/env bash
# The bar in long use, against the bare window of bench_startup beside it on the same X server: for the time
# given it runs cycles of real input under icewm, each a lock (by Meta+L, by "orvane --lock" and by the screen
# saver in turn) and its unlock, a button added through "&Custom Icons", "User ToolBar" with its 100 buttons
# (a drag, a right click's menu, the added button deleted through it), and every 20th cycle a browser window,
# which lives in a process of its own. Every interval it prints the resident memory of both and the bar's heap
# and anonymous memory; at the end the growth of each per hour, fitted from the given minute on.
# Usage: bench/soak.sh BUILD_DIR MINUTES [INTERVAL_MINUTES [SETTLE_MINUTES]]
# ORVANE_SOAK_WRAP, if set, is put before the bar's command line (heaptrack -o FILE, for instance), and
# ORVANE_SOAK_SIGNAL (KILL) ends it without its clean-up, so what it holds shows as never freed.
set -euo pipefail
build=$(cd "$1" && pwd)
minutes=$2
interval=${3:-1}
settle=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../tests/support/x_session.sh
source "$here/../tests/support/x_session.sh"
# shellcheck source=../tests/lock/lock_session.sh
source "$here/../tests/lock/lock_session.sh"
need Xvfb icewm xdotool xwininfo xprop xset python3 "$build/bin/orvane" "$build/bin/bench_bare_window"
[ -f "$build/bin/liborvane_webengine.so" ] || fail "the web engine module is missing in $build/bin"

http_pid=
bare_pid=
trap 'for p in "$http_pid" "$bare_pid"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done; cleanup' EXIT

start_xvfb
mkdir -p "$work/icewm"
echo 'Win95Keys=0' >"$work/icewm/preferences"
ICEWM_PRIVCFG="$work/icewm" icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "icewm did not start"
xset s off

# The browser's page, from 127.0.0.1.
mkdir -p "$work/site"
echo '<html><head><title>Soak page</title></head><body>soak</body></html>' >"$work/site/index.html"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/http.log" 2>&1 &
http_pid=$!
wait_for 20 eval 'port=$(sed -n "s/.* port \([0-9]*\).*/\1/p" "$work/http.log" | head -n1); [ -n "$port" ]' ||
    fail "the page server did not start"
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

private_program "$build/bin/orvane"
cp "$build/bin/liborvane_webengine.so" "$work/bin/"
printf 'HomeAddress=http://127.0.0.1:%s/index.html\n' "$port" >>"$work/bin/orvane-installation.ini"
password=e2e-secret

# 99 buttons, so that the one added makes the table full: the installed programs with their icons, then
# programs typed by name.
{
    i=0
    printf '[Settings]\n'
    while IFS='|' read -r command icon; do
        [ "$i" -lt 99 ] || break
        printf '%d=%s\n%d=%s\nicon%d=%s\niconcommand%d=%s\n' $((2 * i)) "$command" $((2 * i + 1)) "Button $i" \
            "$i" "$icon" "$i" "$command"
        i=$((i + 1))
    done < <(for entry in /usr/share/applications/*.desktop; do
        exec_line=$(sed -n 's/^Exec=\([^ %]*\).*/\1/p' "$entry" | head -n1)
        icon=$(sed -n 's/^Icon=//p' "$entry" | head -n1)
        [ -z "$exec_line" ] || echo "$exec_line|$icon"
    done
        for n in $(seq 99); do echo "true $n|"; done)
    printf 'ind=%d\n' "$i"
} >"$store"

# The bar, and the program whose process shows it (a wrapper may stand between).
start_soak_bar() {
    # shellcheck disable=SC2086
    XDG_CONFIG_HOME="$work/config" HOME="$work" ${ORVANE_SOAK_WRAP:-} "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
    wait_for 60 eval 'bar=$(xdotool search --all --onlyvisible --name "^Orvane\$" 2>/dev/null | head -n1)
                      [ -n "$bar" ]' || fail "no bar appeared"
    orvane_pid=$(xdotool getwindowpid "$bar")
}

rss_kib() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$1/status"; }
anon_kib() { sed -n 's/^RssAnon:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$1/status"; }

"$build/bin/bench_bare_window" >/dev/null 2>&1 &
bare_pid=$!
wait_for 30 shown "Bare window" || fail "the bare window was not shown"
start_soak_bar

lock_by() {
    case $1 in
    key) xdotool key super+l ;;
    command) XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" --lock >>"$work/orvane.log" 2>&1 ||
        fail "orvane --lock failed" ;;
    idle) xset s 2 ;;
    esac
    wait_for 20 locked || fail "the lock by $1 did not come"
    [ "$1" != idle ] || xset s off
    unlock
}

add_button() {
    click Orvane 24 $((menu + 416 + 16))
    wait_for 10 shown "Customize desktop" || fail "\"&Custom Icons\" opened no \"Customize desktop\""
    click "Customize desktop" 60 33
    xdotool type --delay 10 "xterm"
    click "Customize desktop" 60 73
    xdotool type --delay 10 "Added"
    click "Customize desktop" 196 76
    wait_for 10 gone "Customize desktop" || fail "\"&Ok\" did not close the add dialog"
    wait_for 5 eval '[ "$(stored ind)" = 100 ]' || fail "the added button was not stored"
}

# Button i's middle in the window, as in tst_e2e_drag.sh.
middle_of() { echo "$((88 * ($1 / 15) + 40)) $((16 + 32 * ($1 % 15) + 12))"; }
toolbar_cycle() {
    local X Y WIDTH HEIGHT SCREEN WINDOW toolbar from to step before popup
    click Orvane 24 $((menu + 384 + 16))
    wait_for 10 shown "User ToolBar" || fail "\"&User Icons\" opened no \"User ToolBar\""
    toolbar=$(window_named "User ToolBar")
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$toolbar")"
    read -r -a from < <(middle_of 0)
    read -r -a to < <(middle_of 3)
    xdotool mousemove $((X + from[0])) $((Y + from[1])) mousedown 1
    for ((step = 1; step <= 5; step++)); do
        xdotool mousemove $((X + from[0] + (to[0] - from[0]) * step / 5)) $((Y + from[1] + (to[1] - from[1]) * step / 5))
        sleep 0.04
    done
    xdotool mouseup 1
    # The added button, the last, through its menu's "&Delete".
    read -r -a from < <(middle_of 99)
    before=$(xdotool search --onlyvisible --pid "$orvane_pid" 2>/dev/null | sort)
    xdotool mousemove $((X + from[0])) $((Y + from[1])) click 3
    wait_for 5 eval 'popup=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$orvane_pid" 2>/dev/null | sort))
        [ -n "$popup" ]' || fail "a right click opened no menu"
    xdotool key d
    wait_for 5 eval '[ "$(stored ind)" = 99 ]' || fail "the menu's \"&Delete\" did not delete the added button"
    xdotool windowactivate --sync "$toolbar" key alt+F4
    wait_for 10 gone "User ToolBar" || fail "\"User ToolBar\" did not close"
}

browser_cycle() {
    local page
    xdotool mousemove --window "$bar" 20 8 click 1
    wait_for 60 eval 'page=$(window_named "Soak page"); [ -n "$page" ]' || fail "Web showed no page"
    xdotool windowactivate --sync "$page" key alt+F4
    wait_for 30 gone "Soak page" || fail "the browser window did not close"
}

samples="$work/samples"
: >"$samples"
sample() {
    local bar_kib bare_kib heap_kib
    bar_kib=$(rss_kib "$orvane_pid")
    bare_kib=$(rss_kib "$bare_pid")
    heap_kib=$(anon_kib "$orvane_pid")
    echo "$1 $2 $bar_kib $bare_kib $heap_kib" >>"$samples"
    awk -v m="$1" -v c="$2" -v b="$bar_kib" -v r="$bare_kib" -v h="$heap_kib" 'BEGIN {
        printf "%6.1f min %5d cycles  bar %6.1f MiB  bare %6.1f MiB  ratio %.3f  bar anonymous %5.1f MiB\n",
            m, c, b / 1024, r / 1024, b / r, h / 1024}'
}

kinds=(key command idle)
start=$SECONDS
end=$((start + minutes * 60))
next=$start
cycles=0
echo "Soak of $minutes minutes on $DISPLAY, a sample every $interval minutes; growth fitted from minute $settle"
while :; do
    if [ "$SECONDS" -ge "$next" ]; then
        sample "$(awk -v s=$((SECONDS - start)) 'BEGIN {printf "%.2f", s / 60}')" "$cycles"
        next=$((next + interval * 60))
    fi
    [ "$SECONDS" -lt "$end" ] || break
    lock_by "${kinds[cycles % 3]}"
    add_button
    toolbar_cycle
    if [ $((cycles % 20)) -eq 19 ]; then browser_cycle; fi
    cycles=$((cycles + 1))
done

# Least squares over the samples from the settle minute on, in MiB an hour.
awk -v settle="$settle" '$1 >= settle {n++; x += $1; xx += $1 * $1; b += $3; xb += $1 * $3; a += $5; xa += $1 * $5
        r += $4; xr += $1 * $4}
    END {
        if (n < 3) {print "too few samples after minute " settle " to fit growth"; exit 1}
        d = n * xx - x * x
        printf "growth from minute %s on (%d samples): bar RSS %+.2f MiB/h, bar anonymous %+.2f MiB/h, bare RSS %+.2f MiB/h\n",
            settle, n, (n * xb - x * b) / d * 60 / 1024, (n * xa - x * a) / d * 60 / 1024, (n * xr - x * r) / d * 60 / 1024
    }' "$samples"
kill -"${ORVANE_SOAK_SIGNAL:-TERM}" "$orvane_pid"
orvane_pid=
