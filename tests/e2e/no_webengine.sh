#!/usr/bin/env bash
# Fails when the program, or anything it loads at start, links Qt WebEngine.
set -euo pipefail
program=$1
deps=$(ldd "$program")
if grep -qi webengine <<<"$deps"; then
    echo "$program links Qt WebEngine:" >&2
    grep -i webengine <<<"$deps" >&2
    exit 1
fi
grep -q 'libQt6Widgets' <<<"$deps" || { echo "ldd did not list $program's libraries:" >&2; echo "$deps" >&2; exit 1; }
echo "$program does not link Qt WebEngine"
