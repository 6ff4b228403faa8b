# Sourced by every test script, those outside an X session too: failing with the logs kept in $work, tools
# that must be there, and waiting.

fail() {
    echo "FAIL: $*" >&2
    local log
    for log in orvane xvfb; do
        if [ -s "${work:-}/$log.log" ]; then sed "s/^/${log/xvfb/Xvfb}: /" "$work/$log.log" >&2; fi
    done
    exit 1
}

# A missing tool fails the test: it must not pass unnoticed on a machine without it. A tool is a name on PATH
# or the path of an executable (command -v takes both).
need() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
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
