# Sourced after x_session.sh by the end-to-end scripts that need a login manager: python3-dbusmock's logind on
# a bus of the script's own, standing in for the system bus, with the session c1 the program belongs to. The
# scripts keep its processes in bus_pid and mock_pid and end them with stop_login_bus.
bus_pid=
mock_pid=
manager=/org/freedesktop/login1
session=/org/freedesktop/login1/session/c1

# Debian's python3, which has the mock, may stand behind another python3 on the search path.
mock_python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import dbusmock' 2>/dev/null; then
        mock_python=$candidate
        break
    fi
done

# The private bus, from now on the system bus of whatever the script starts.
start_login_bus() {
    need dbus-daemon gdbus
    [ -n "$mock_python" ] || fail "missing python3-dbusmock (tools/setup.sh test installs it)"
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/bus.log" 2>&1 &
    bus_pid=$!
    wait_for 10 test -s "$work/bus" || fail "the private bus did not start"
    export DBUS_SYSTEM_BUS_ADDRESS
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/bus")
    export XDG_SESSION_ID=c1
}
stop_login_bus() {
    local pid
    for pid in "$mock_pid" "$bus_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
}

# A call on the bus: object path, method, arguments...
on_login_bus() {
    local path=$1 method=$2
    shift 2
    gdbus call --address "$DBUS_SYSTEM_BUS_ADDRESS" --dest org.freedesktop.login1 --object-path "$path" \
        --method "$method" "$@"
}

# The mock logind with the session on it; again after stop_mock_logind, as a login manager that restarts.
start_mock_logind() {
    "$mock_python" -m dbusmock --template logind >>"$work/mock.log" 2>&1 &
    mock_pid=$!
    wait_for 20 eval 'on_login_bus $manager org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1' ||
        fail "the mock logind did not start"
    [ "$(on_login_bus $manager org.freedesktop.DBus.Mock.AddSession c1 seat0 "$(id -u)" user true)" = "('$session',)" ] ||
        fail "the mock made no session"
}
stop_mock_logind() {
    kill "$mock_pid"
    wait "$mock_pid" 2>/dev/null || true
    mock_pid=
}

# The program's sleep delay as the mock lists it, the machine going to sleep (true) or waking (false), the
# session's LockedHint as gdbus prints it, and whether it is true or false.
held_inhibitors() { on_login_bus $manager org.freedesktop.login1.Manager.ListInhibitors; }
holds_sleep_delay() {
    held_inhibitors | grep -qF "('sleep', 'Orvane', 'Lock the screen before the machine sleeps', 'delay'"
}
holds_no_inhibitor() { [ "$(held_inhibitors)" = '(@a(ssssuu) [],)' ]; }
machine_sleeps() {
    on_login_bus $manager org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Manager PrepareForSleep b \
        "[<$1>]" >/dev/null
}
session_hint() { on_login_bus $session org.freedesktop.DBus.Properties.Get org.freedesktop.login1.Session LockedHint; }
hint_is() { [ "$(session_hint)" = "(<$1>,)" ]; }
