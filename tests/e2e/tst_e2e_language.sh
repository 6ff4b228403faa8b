#!/usr/bin/env bash
# The program speaks the user's language: under LANG=de_DE.UTF-8 (and under LANGUAGE=de whatever LANG says) the
# bar opens "User ToolBar" in German, under LANG=C and under a language it has no translation of in English.
# Its translations lie beside it, as in the build tree. A missing tool fails the test.
# Usage: tst_e2e_language.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb icewm xdotool
private_program "$program"
[ -f "$(dirname "$program")/translations/orvane_de.qm" ] || fail "no German translation beside $program"
cp -r "$(dirname "$program")/translations" "$work/bin/"
start_xvfb
icewm >"$work/icewm.log" 2>&1 &
icewm_pid=$!

# Starts the program in the given environment, opens User ToolBar with the bar's access key (Alt+U in
# English, Alt+E in German) and waits for the title asked for.
expect_title() {
    local title=$1 key=$2
    shift 2
    env "$@" XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
    orvane_pid=$!
    wait_for 30 eval 'bar=$(xdotool search --all --onlyvisible --pid "$orvane_pid" --name "^Orvane\$" 2>/dev/null | head -n1)
                      [ -n "$bar" ]' || fail "no bar appeared with $*"
    xdotool windowactivate --sync "$bar" 2>/dev/null || true
    xdotool key --clearmodifiers "$key"
    wait_for 15 shown "$title" || fail "with $* no window \"$title\" opened (windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'))"
    echo "ok: with $* the bar opened \"$title\""
    kill "$orvane_pid"
    wait "$orvane_pid" 2>/dev/null || true
    orvane_pid=
}

expect_title "Benutzer-Symbolleiste" alt+e LANG=de_DE.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=
expect_title "Benutzer-Symbolleiste" alt+e LANG=C LANGUAGE=de LC_ALL= LC_MESSAGES=
expect_title "User ToolBar" alt+u LANG=C LANGUAGE= LC_ALL= LC_MESSAGES=
expect_title "User ToolBar" alt+u LANG=fr_FR.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=
