#!/bin/sh
# compare_options.sh PROGRAM PAGE
# Fails when the options that "PROGRAM --help" lists and those in the OPTIONS
# section of the manual page PAGE differ, naming each one found on one side
# only; fails too when the page makes groff warn or either list is empty.
set -eu
program=$1
page=$2
name=$(basename "$page")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8 MANWIDTH=200

# An option is the first word of a line: "--name", "-x" or "key=" (the encoder's
# arguments), or each name of "-x, --name". --help indents them by two blanks,
# man by seven.
options() {
    sed -n "s/^$1\(--*[A-Za-z][A-Za-z0-9-]*\(, --*[A-Za-z][A-Za-z0-9-]*\)*\).*/\1/p
            s/^$1\([a-z][a-z]*\)=.*/\1=/p" | sed 's/, /\n/g' | sort -u
}

"$program" --help >"$tmp/help.txt"
options '  ' <"$tmp/help.txt" >"$tmp/help"

man --warnings -l "$page" >"$tmp/page.txt" 2>"$tmp/warnings"
if [ -s "$tmp/warnings" ]; then
    echo "$name: groff warns:"
    cat "$tmp/warnings"
    exit 1
fi
awk '/^[^ ]/ { section = $0 } section == "OPTIONS"' "$tmp/page.txt" | options '       ' >"$tmp/page"

status=0
for side in help page; do
    if [ ! -s "$tmp/$side" ]; then
        echo "$name: no option found in the $side text; its layout has changed"
        status=1
    fi
done
only_help=$(comm -23 "$tmp/help" "$tmp/page" | tr '\n' ' ')
only_page=$(comm -13 "$tmp/help" "$tmp/page" | tr '\n' ' ')
if [ -n "$only_help$only_page" ]; then
    echo "$name and $(basename "$program") --help list different options:"
    [ -n "$only_help" ] && echo "  in --help, missing from $name: $only_help"
    [ -n "$only_page" ] && echo "  in $name, not in --help: $only_page"
    status=1
fi
[ "$status" -eq 0 ] && echo "$name: $(wc -l <"$tmp/help") options, as --help lists them"
exit "$status"
