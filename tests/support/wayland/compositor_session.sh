# Sourced by the end-to-end scripts of the Wayland lock after ../x_session.sh: the project's test compositor
# (README.md beside this file) on a runtime folder of the test's own, its control channel, and what it says of
# the session lock. The compositor's end also ends every client of it, the lock process among them.
compositor_pid=
stop_compositor() {
    if [ -n "$compositor_pid" ]; then
        kill "$compositor_pid" 2>/dev/null || true
        wait "$compositor_pid" 2>/dev/null || true
        compositor_pid=
    fi
}
trap 'stop_compositor; cleanup' EXIT

# start_compositor COMPOSITOR [--output WxH]...: WAYLAND_DISPLAY names it from now on.
start_compositor() {
    local binary=$1
    shift
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    "$binary" --socket orvane-test --control "$work/compositor.control" --log "$work/compositor.log" "$@" \
        >"$work/compositor.out" 2>&1 &
    compositor_pid=$!
    wait_for 10 grep -qx ready "$work/compositor.out" || fail "the test compositor did not start: $(cat "$work/compositor.out")"
    export WAYLAND_DISPLAY=orvane-test
}

# One command to the compositor; its answer on standard output.
compositor_command() {
    python3 - "$work/compositor.control" "$1" <<'PYTHON'
import socket, sys
peer = socket.socket(socket.AF_UNIX)
peer.settimeout(10)
peer.connect(sys.argv[1])
peer.sendall(sys.argv[2].encode() + b"\n")
print(peer.makefile().readline().strip())
PYTHON
}
# A field of the compositor's state: lock, locked, owner, outputs, surfaces, buffers, idle.
compositor_state() { compositor_command state | tr ' ' '\n' | sed -n "s/^$1=//p"; }
session_locked() { [ "$(compositor_state locked)" = 1 ] && [ "$(compositor_state lock)" = locked ]; }
session_unlocked() { [ "$(compositor_state locked)" = 0 ]; }
# Every output has a lock surface with a picture.
every_output_drawn() {
    local outputs
    outputs=$(compositor_state outputs)
    [ "$(compositor_state surfaces)" = "$outputs" ] && [ "$(compositor_state buffers)" = "$outputs" ]
}
