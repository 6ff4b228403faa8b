#!/usr/bin/env bash
# The end-to-end scripts share x_session.sh: a script that defines one of its functions again would quietly
# follow rules of its own (a window title matched without anchors). And a missing tool fails a test: only the
# package test, which may not install packages without root, reports itself as not run.
# Usage: tst_shell_helpers.sh TESTS_DIR
set -euo pipefail
tests=$(cd "$1" && pwd)
shared=$tests/support/x_session.sh
# Scripts that run outside an X session and source nothing, so define their own fail and cleanup.
standalone=("$tests/about/tst_windows_registry.sh")

failed=0
problem() {
    echo "FAIL: $*" >&2
    failed=1
}

mapfile -t functions < <(sed -nE 's/^([a-z_][a-z0-9_]*)\(\) *\{.*/\1/p' "$shared")
[ "${#functions[@]}" -ge 10 ] || problem "found only ${#functions[@]} functions in $shared"

mapfile -t scripts < <(find "$tests" -name '*.sh' ! -path "$shared" ! -path "$tests/support/tst_shell_helpers.sh" | sort)
[ "${#scripts[@]}" -ge 20 ] || problem "found only ${#scripts[@]} scripts under $tests"
for script in "${scripts[@]}"; do
    name=${script#"$tests"/}
    if printf '%s\n' "${standalone[@]}" | grep -qxF "$script"; then
        if grep -qE '^[[:space:]]*(source|\.)[[:space:]]' "$script"; then
            problem "$name sources another script; it is listed as standing alone"
        fi
        continue
    fi
    for function in "${functions[@]}"; do
        if grep -qE "^[[:space:]]*(function[[:space:]]+)?${function}[[:space:]]*\(\)" "$script"; then
            problem "$name defines $function() again; x_session.sh has it"
        fi
    done
    if [ "$name" != package/tst_package.sh ] && grep -qE 'exit[[:space:]]+77|SKIP:' "$script"; then
        problem "$name reports itself as not run; a missing tool must fail it"
    fi
done

grep -q '^need()' "$shared" || problem "x_session.sh has no need()"
if grep -qE 'exit[[:space:]]+77' "$shared"; then problem "x_session.sh can report a test as not run"; fi
while IFS= read -r listing; do
    [ "$listing" = "$tests/package/CMakeLists.txt" ] || problem "${listing#"$tests"/} lets a test be skipped"
done < <(grep -rl SKIP_RETURN_CODE --include=CMakeLists.txt "$tests" || true)

[ "$failed" -eq 0 ] || exit 1
echo "${#scripts[@]} scripts, none defining any of x_session.sh's ${#functions[@]} functions again"
