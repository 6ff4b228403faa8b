# Sourced by the end-to-end scripts: a work folder, an X server of their own, and what they need to wait, fail
# and clean up. The scripts keep the process ids they start in xvfb_pid, orvane_pid and icewm_pid (or wm_pid for
# another window manager).
work=$(mktemp -d)
xvfb_pid=
orvane_pid=
icewm_pid=
wm_pid=
cleanup() {
    local pid
    for pid in "$icewm_pid" "$wm_pid" "$orvane_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/orvane.log" ]; then sed 's/^/orvane: /' "$work/orvane.log" >&2; fi
    if [ -s "$work/xvfb.log" ]; then sed 's/^/Xvfb: /' "$work/xvfb.log" >&2; fi
    exit 1
}

# A missing tool fails the test: it must not pass unnoticed on a machine without it.
need() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || missing+=("$tool")
    done
    [ "${#missing[@]}" -eq 0 ] || fail "missing ${missing[*]} (tools/setup.sh test installs them)"
}

# Runs the command after the number of seconds until it succeeds; fails once they have passed.
wait_for() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Xvfb picks a free display number itself and writes it once it is ready. It must not reset when the program,
# its last client for a moment, goes. The screen is 1280x1024 unless another size is given (WIDTHxHEIGHT).
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# Whether the program started as orvane_pid has ended (a zombie counts: its end is only not yet collected).
ended() { ! kill -0 "$orvane_pid" 2>/dev/null || grep -q '^State:.*zombie' "/proc/$orvane_pid/status" 2>/dev/null; }
# Waits for the program's end and fails unless it ended well; the argument says what should have ended it.
expect_ended() {
    wait_for 20 ended || fail "$1 did not end the program"
    local status=0
    wait "$orvane_pid" || status=$?
    orvane_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
}
# The value of a key in the store file the script keeps in $store.
stored() { sed -n "s/^$1=//p" "$store"; }

# A copy of the program in $work/bin, with the password module it loads on first use beside it.
copy_program() {
    local module
    module="$(dirname "$1")/liborvane_crypto.so"
    [ -f "$module" ] || fail "the password module $module is missing"
    mkdir -p "$work/bin"
    cp "$1" "$work/bin/orvane"
    cp "$module" "$work/bin/"
}

# A copy of the program in a folder of its own, beside an installation file that gives the tests' password, and
# the store it keeps in $store once started with XDG_CONFIG_HOME="$work/config".
private_program() {
    mkdir -p "$work/config/Orvane"
    copy_program "$1"
    printf '[Installation]\nInitialPassword=e2e-secret\n' >"$work/bin/orvane-installation.ini"
    store="$work/config/Orvane/Orvane.ini"
}

# Starts the copy in $work/bin with its store under $work/config and waits for its bar: $bar is the bar's window
# (the program's own, so a message box titled alike is never taken for it), $orvane_pid the program.
bar=
start_bar() {
    XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
    orvane_pid=$!
    wait_for 30 eval 'bar=$(xdotool search --all --onlyvisible --pid "$orvane_pid" --name "^Orvane\$" 2>/dev/null | head -n1)
                      [ -n "$bar" ]' || fail "no bar appeared"
}

# The shown window titled exactly so (a title may offer alternatives: '(Password|Change Password)'), whether it
# is shown, whether it is gone, and a click at a point of its client area, in pixels.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
shown() { [ -n "$(window_named "$1")" ]; }
gone() { [ -z "$(window_named "$1")" ]; }
# Whether that window has the keyboard.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(window_named "$1")" ]; }
click() {
    local wid
    wid=$(window_named "$1")
    [ -n "$wid" ] || fail "no window \"$1\" to click in"
    xdotool mousemove --window "$wid" "$2" "$3" click 1
}
