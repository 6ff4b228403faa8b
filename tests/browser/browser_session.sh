# Sourced by the browser's end-to-end scripts, after x_session.sh: pages served from 127.0.0.1, a copy of the
# program beside its web engine module and an installation file whose home address is the first page, a store
# with one button, and helpers to find the bar and the browser windows. Usage: source it with ORVANE and
# WEBENGINE_MODULE set; a script that has started its X server already (a11y_session.sh's start_desktop) keeps
# it, and keeps its own end of the run after the page server's.

for tool in Xvfb xdotool xwininfo python3; do
    command -v "$tool" >/dev/null || fail "$tool, which this test needs, is not installed"
done
[ -f "$WEBENGINE_MODULE" ] || fail "the web engine module $WEBENGINE_MODULE is missing"
[ -n "$xvfb_pid" ] || start_xvfb

# Pages from a server on 127.0.0.1 that picks a free port itself.
mkdir -p "$work/site" "$work/bin" "$work/config/Orvane"
for page in first:First second:Second third:Third; do
    printf '<html><head><title>%s page</title></head><body><a id="next" href="second.html">next</a></body></html>' \
        "${page#*:}" >"$work/site/${page%%:*}.html"
done
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/http.log" 2>&1 &
http_pid=$!
run_end=$(trap -p EXIT | sed -n "s/^trap -- '\\(.*\\)' EXIT\$/\\1/p")
# shellcheck disable=SC2064 # the server's id and the run's end, as they are now
trap "kill $http_pid 2>/dev/null || true; ${run_end:-cleanup}" EXIT
port=
server_ready() {
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http.log" | head -n1)
    [ -n "$port" ]
}
wait_for 20 server_ready || fail "the page server did not start: $(cat "$work/http.log")"
site="http://127.0.0.1:$port"

copy_program "$ORVANE"
cp "$WEBENGINE_MODULE" "$work/bin/"
printf '[Installation]\nInitialPassword=e2e-secret\nHomeAddress=%s/first.html\n' "$site" \
    >"$work/bin/orvane-installation.ini"
store="$work/config/Orvane/Orvane.ini"
printf '[Settings]\nind=1\n0=xterm\n1=Terminal\n' >"$store"

# Tests run as root, for which Qt WebEngine will not start its sandbox.
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

running() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:.*zombie' "/proc/$1/status" 2>/dev/null; }
alive() { running "$orvane_pid"; }
# The visible windows captioned exactly so.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
count_named() { windows_named "$1" | grep -c . || true; }
# The Web menu is the first of the two menu lines at the top of the bar.
web() { xdotool mousemove --window "$bar" 20 8 click 1; }
# The top-left corner of a window on the screen, "x,y".
corner() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x "," y}'
}
# Whether a visible window is captioned exactly so; $window is the first such.
window=
find_window() {
    window=$(windows_named "$1" | head -n1)
    [ -n "$window" ]
}
