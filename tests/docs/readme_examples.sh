#!/bin/sh
# readme_examples.sh README APP_DIR
# Runs every command block of the README marked "```sh example", each as a
# new user would: in an empty folder, with a home and a configuration folder
# of its own and nothing stored, no display, after the blocks marked
# "```sh setup", with APP_DIR first on PATH. A program written as
# build-release/app/NAME or build/app/NAME is APP_DIR's. Each block must end
# with status 0, or with the status its mark names ("```sh example exit=2");
# a "```text stderr" block right after it is its standard error, byte for
# byte. An unmarked "```sh" block that runs varnholt-batch fails, so that no
# example goes untried.
set -eu
readme=$1
app=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/blocks"
: >"$tmp/blocks/setup"

# Each example becomes blocks/NN (its commands), NN.exit and, when given,
# NN.stderr; the setup blocks go, in order, into blocks/setup.
awk -v dir="$tmp/blocks" '
function fail(message) { printf "README line %d: %s\n", NR, message; failed = 1; exit 1 }
mode == "" && /^```sh example( |$)/ {
    n++; file = sprintf("%s/%02d", dir, n); status = 0
    for (i = 3; i <= NF; i++) {
        if ($i ~ /^exit=[0-9]+$/) status = substr($i, 6)
        else fail("unknown mark " $i)
    }
    print status > (file ".exit"); close(file ".exit")
    printf "" > file
    mode = "example"; target = file; next
}
mode == "" && /^```sh setup$/ { mode = "setup"; target = dir "/setup"; next }
mode == "" && /^```text stderr$/ {
    if (!pending) fail("a stderr block that follows no example")
    mode = "stderr"; target = pending ".stderr"; printf "" > target; pending = ""; next
}
mode == "" && /^```sh/ { mode = "plain"; next }
mode == "" && /^```/ { mode = "other"; next }
mode != "" && /^```$/ {
    if (mode == "example") pending = target
    else if (mode == "plain" && runs) fail("an unmarked sh block runs varnholt-batch: mark it \"```sh example\"")
    mode = ""; runs = 0; next
}
mode == "plain" { if ($0 ~ /varnholt-batch/) runs = 1; next }
mode == "example" || mode == "setup" || mode == "stderr" { print >> target; next }
mode == "" && NF > 0 { pending = "" }
END { if (!failed && mode != "") { print "README: a block that never ends"; exit 1 } }
' "$readme"

# A new user's environment has none of the caller's, but the sanitizer
# build's programs still report as the test run asks.
set --
for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    eval "value=\${$var-}"
    [ -z "$value" ] || set -- "$@" "$var=$value"
done

status=0
count=0
for block in "$tmp"/blocks/[0-9][0-9]; do
    [ -e "$block" ] || break
    count=$((count + 1))
    name=$(basename "$block")
    case_dir="$tmp/case$name"
    mkdir -p "$case_dir/home/.config" "$case_dir/work" "$case_dir/tmp"
    # The build-tree paths as written stand for this build's programs.
    sed 's#\(build-release\|build\)/app/#'"$app"'/#g' "$tmp/blocks/setup" "$block" >"$case_dir/script"
    expected=$(cat "$block.exit")
    got=0
    (cd "$case_dir/work" &&
        env -i "$@" PATH="$app:$PATH" HOME="$case_dir/home" XDG_CONFIG_HOME="$case_dir/home/.config" \
            TMPDIR="$case_dir/tmp" LANG=C.UTF-8 sh -eu "$case_dir/script" \
            </dev/null >"$case_dir/stdout" 2>"$case_dir/stderr") || got=$?
    first=$(grep -v '^#' "$block" | head -n 1)
    say() { printf '%s\n' "$*"; }
    if [ "$got" != "$expected" ]; then
        say "example $name ($first): status $got, the README says $expected"
        sed 's/^/  stderr: /' "$case_dir/stderr"
        status=1
    elif [ -e "$block.stderr" ] && ! cmp -s "$block.stderr" "$case_dir/stderr"; then
        say "example $name ($first): standard error differs from the README's:"
        diff "$block.stderr" "$case_dir/stderr" | sed 's/^/  /'
        status=1
    else
        say "example $name: status $got, as the README says ($first)"
    fi
done
if [ "$count" -eq 0 ]; then
    echo "README: no block marked \"\`\`\`sh example\"; the marks have changed"
    exit 1
fi
exit "$status"
