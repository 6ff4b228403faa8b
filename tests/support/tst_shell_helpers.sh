#!/usr/bin/env bash
# The test scripts keep one copy of each function: a second copy drifts and quietly follows rules of its own (a
# window title matched without anchors, a lock window found by a fixed width). So no function may be defined in
# two scripts anywhere under the tests folder; a shared one lives in support/x_session.sh or a file it sources.
# And a missing tool fails a test: only the package test, which may not install packages without root,
# reports itself as not run.
# Usage: tst_shell_helpers.sh TESTS_DIR
set -euo pipefail
tests=$(cd "$1" && pwd)
shared=$tests/support/x_session.sh

failed=0
complain() {
    echo "FAIL: $*" >&2
    failed=1
}

# Every function definition in the scripts under a folder, as "NAME PATH:LINE", the path below the folder: the
# forms "name() {", "name () {", "function name {" and "function name() {", at any indent (a function defined
# inside another counts too); a comment never starts with a name, so none is taken for one.
definitions() {
    local folder=$1
    find "$folder" -name '*.sh' -type f -print0 | sort -z | xargs -0 awk -v root="$folder/" '
        {
            line = $0
            sub(/^[ \t]+/, "", line)
            name = ""
            if (match(line, /^function[ \t]+[A-Za-z_][A-Za-z0-9_:.-]*/)) {
                name = substr(line, 1, RLENGTH)
                sub(/^function[ \t]+/, "", name)
            } else if (match(line, /^[A-Za-z_][A-Za-z0-9_:.-]*[ \t]*\(\)/)) {
                name = substr(line, 1, RLENGTH)
                sub(/[ \t]*\(\)$/, "", name)
            }
            if (name != "") {
                path = FILENAME
                if (index(path, root) == 1) path = substr(path, length(root) + 1)
                print name, path ":" FNR
            }
        }'
}

# The functions defined in more than one script, one line each: "NAME PATH:LINE PATH:LINE...", the first
# definition of each script.
doubled() {
    definitions "$1" | awk '
        { split($2, at, ":"); key = $1 SUBSEP at[1]
          if (!(key in seen)) { seen[key] = 1; places[$1] = places[$1] " " $2; count[$1]++ } }
        END { for (name in count) if (count[name] > 1) print name places[name] }' | sort
}

# The check itself is seen to work, on scripts made for it: each way of writing a function, defined twice,
# is found, and a name used only once (or twice in one script) is not.
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/a" "$fixture/b/c"
printf 'plain() { :; }\nspaced () {\n    :\n}\nfunction keyword {\n    :\n}\nonce() { :; }\nagain() { :; }\nagain() { :; }\n' \
    >"$fixture/a/one.sh"
printf 'outer() {\n    plain() { :; }\n}\nfunction spaced() { :; }\n# keyword() { :; }\n' >"$fixture/b/two.sh"
printf 'function keyword() {\n    :\n}\n' >"$fixture/b/c/three.sh"
expected='keyword a/one.sh:5 b/c/three.sh:1
plain a/one.sh:1 b/two.sh:2
spaced a/one.sh:2 b/two.sh:4'
found=$(doubled "$fixture")
[ "$found" = "$expected" ] || complain "the check of doubled functions finds"$'\n'"$found"$'\n'"instead of"$'\n'"$expected"

mapfile -t scripts < <(find "$tests" -name '*.sh' -type f | sort)
[ "${#scripts[@]}" -ge 20 ] || complain "found only ${#scripts[@]} scripts under $tests"
[ "$(definitions "$tests" | grep -c ' support/x_session.sh:')" -ge 20 ] ||
    complain "found fewer than 20 functions in support/x_session.sh"

while read -r name places; do
    [ -n "$name" ] || continue
    complain "$name() is defined in $(wc -w <<<"$places") scripts: $(sed 's/ /, /g' <<<"$places") (under" \
        "${tests#"$PWD"/}). Keep one copy in support/x_session.sh or a file it sources, and call that one;" \
        "a function that does something else takes a name of its own."
done < <(doubled "$tests")

for script in "${scripts[@]}"; do
    name=${script#"$tests"/}
    [ "$name" != support/tst_shell_helpers.sh ] || continue
    if [ "$name" != package/tst_package.sh ] && grep -qE 'exit[[:space:]]+77|SKIP:' "$script"; then
        complain "$name reports itself as not run; a missing tool must fail it"
    fi
done

# need() fails on a tool that is missing and passes on those that are there, given by name or path.
need_says() { bash -c 'source "$1"; need "${@:2}"' _ "$tests/support/script_base.sh" "$@" 2>&1; }
if said=$(need_says bash no-such-tool-orvane); then
    complain "need() passed with a missing tool: '$said'"
elif ! grep -q 'missing no-such-tool-orvane' <<<"$said"; then
    complain "need() does not name the missing tool: '$said'"
fi
said=$(need_says bash "$(command -v sed)") || complain "need() failed with tools that are there: '$said'"
grep -q 'script_base.sh' "$shared" || complain "support/x_session.sh does not source script_base.sh"
while IFS= read -r listing; do
    [ "$listing" = "$tests/package/CMakeLists.txt" ] || complain "${listing#"$tests"/} lets a test be skipped"
done < <(grep -rl SKIP_RETURN_CODE --include=CMakeLists.txt "$tests" || true)

[ "$failed" -eq 0 ] || exit 1
echo "${#scripts[@]} scripts, $(definitions "$tests" | wc -l) function definitions, no function defined in two scripts"
