# shellcheck shell=bash
# Sourced first thing, with the script's own arguments, by the end-to-end scripts that read the program over
# the accessibility bus (AT-SPI) the way a screen reader does. It checks the tools (a missing one fails the
# test) and runs the script again inside a session bus of its own; there it brings in x_session.sh and
# lock_session.sh.
# start_desktop starts the X server, the accessibility bus and icewm; a11y asks atspi_tree.py about the program
# started as orvane_pid.

# Outside the session: the tools, then the script again inside a session bus of its own, which it waits out.
if [ -z "${ORVANE_E2E_OWN_BUS:-}" ]; then
    missing=()
    for tool in dbus-run-session dbus-send Xvfb icewm xdotool xwininfo xprop timeout; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    # Debian's pyatspi belongs to the system's Python, which need not be the first python3 on the PATH.
    python=
    for candidate in python3 /usr/bin/python3; do
        if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pyatspi' >/dev/null 2>&1; then
            python=$(command -v "$candidate")
            break
        fi
    done
    [ -n "$python" ] || missing+=("python3 with pyatspi (python3-pyatspi, at-spi2-core)")
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "FAIL: missing ${missing[*]} (tools/setup.sh test installs them)" >&2
        exit 1
    fi

    # The accessibility bus the session bus starts on demand, and the registry on that, are this run's alone.
    # Every process of the run carries the run's mark in its environment, those the buses start included, so
    # that once the script is done the run sees them all end, and ends those that linger.
    mark="$$.$(date +%s%N)"
    session_processes() {
        grep -lzxF "ORVANE_E2E_OWN_BUS=$mark" /proc/[0-9]*/environ 2>/dev/null |
            sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
    }
    status=0
    ORVANE_E2E_OWN_BUS=$mark ORVANE_E2E_PYTHON=$python dbus-run-session -- bash "$0" "$@" || status=$?
    end=$((SECONDS + 10))
    while left=$(session_processes) && [ -n "$left" ]; do
        if [ "$SECONDS" -ge "$end" ]; then
            echo "FAIL: still running 10 seconds after the test:" >&2
            # shellcheck disable=SC2086 # one id a line
            ps -o pid,args -p "$(echo $left | tr ' ' ,)" >&2 || true
            # shellcheck disable=SC2086
            kill -9 $left 2>/dev/null || true
            exit 1
        fi
        sleep 0.2
    done
    exit "$status"
fi
python=$ORVANE_E2E_PYTHON

e2e_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/x_session.sh
source "$e2e_folder/../support/x_session.sh"
# shellcheck source=../lock/lock_session.sh
source "$e2e_folder/../lock/lock_session.sh"

# x_session.sh's cleanup, then a wait for what it ended: a process that ends after the script would be left for
# the system to collect.
end_run() {
    local pids=("$icewm_pid" "$wm_pid" "$orvane_pid" "$xvfb_pid") pid end=$((SECONDS + 10))
    cleanup
    for pid in "${pids[@]}"; do
        [ -n "$pid" ] || continue
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap end_run EXIT

# The X server, the accessibility bus and icewm, in that order: the bus must know the display before it starts.
start_desktop() {
    start_xvfb
    # The accessibility bus keeps its socket under XDG_RUNTIME_DIR and its settings under HOME: both private,
    # so that two runs at once never share a bus.
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
    dbus-send --session --print-reply --reply-timeout=10000 --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.UpdateActivationEnvironment \
        "dict:string:string:DISPLAY,$DISPLAY,XDG_RUNTIME_DIR,$XDG_RUNTIME_DIR,HOME,$HOME" >/dev/null ||
        fail "the session bus did not take the environment"
    # What a desktop does once a screen reader is wanted; it also starts the accessibility bus.
    dbus-send --session --print-reply --reply-timeout=20000 --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
        >/dev/null || fail "the accessibility bus (at-spi-bus-launcher) did not start"
    # Qt speaks to the bus whatever the desktop's setting says.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

    icewm >"$work/icewm.log" 2>&1 &
    icewm_pid=$!
    wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
        fail "icewm did not start"
}

# Whether the window of that id has the keyboard.
has_keyboard() { [ -n "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# The AT-SPI registry can hang; no question to it may hold the test up for long.
a11y() { timeout 60 "$python" "$e2e_folder/atspi_tree.py" "$orvane_pid" "$@"; }

# What is found wrong is kept for the end, so that one run tells every problem it can reach.
problems=()
# Runs an atspi_tree.py check and keeps what it finds wrong; a bus that cannot be read fails at once.
check() {
    local what=$1 out status=0
    shift
    out=$(a11y "$@" 2>&1) || status=$?
    case $status in
    0) echo "ok: $what" ;;
    1)
        echo "NOT OK: $what"
        problems+=("$what"$'\n'"$out")
        ;;
    *) fail "$what: the accessibility bus could not be read (status $status): $out" ;;
    esac
}
# A problem found by the script itself.
problem() {
    echo "NOT OK: $1"
    problems+=("$*")
}
# Fails listing every problem kept, if there is one.
report_problems() {
    local problem
    [ "${#problems[@]}" -gt 0 ] || return 0
    echo >&2
    for problem in "${problems[@]}"; do printf '* %s\n\n' "$problem" >&2; done
    fail "${#problems[@]} problems (listed above)"
}
