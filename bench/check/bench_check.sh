#!/bin/sh
# bench_check.sh APP_DIR [COUNT]
# The check of codes already made, side by side with zbarimg over the same
# files: COUNT (10,000) PNG images of texts 10 to 80 characters long, version
# 7, level M, 4-pixel modules, and a sheet of the same codes on A4 3 x 7
# labels (477 pages for 10,000). Prints seconds and codes per second of each,
# and the ratio of the check to zbarimg. Run it on an otherwise idle machine.
set -eu
app=$(cd "$1" && pwd)
count=${2:-10000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export VARNHOLT_SETTINGS_DIR="$tmp/settings"
mkdir "$tmp/settings" "$tmp/images" "$tmp/pages"

# Texts from a fixed seed, so every run does the same work.
awk -v n="$count" 'BEGIN {
    srand(7); chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-./:"
    for (i = 1; i <= n; i++) {
        len = 10 + int(rand() * 71); s = sprintf("%06d-", i)
        while (length(s) < len) s = s substr(chars, 1 + int(rand() * length(chars)), 1)
        print s
    }
}' >"$tmp/items.txt"

"$app/varnholt-batch" --format png --version 7 --level M --size 4 --output "$tmp/images" \
    --quiet "$tmp/items.txt"
"$app/varnholt-batch" --sheet "$tmp/sheet.pdf" --layout a4-3x7 --version 7 --level M \
    --no-verify --quiet "$tmp/items.txt"

seconds() { # command...: the wall-clock seconds it took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
rate() { awk -v n="$count" -v s="$1" 'BEGIN { printf "%d", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }

jobs=$(nproc)
check_1=$(seconds "$app/varnholt-batch" --check "$tmp/images" --jobs 1 --quiet "$tmp/items.txt")
check_n=$(seconds "$app/varnholt-batch" --check "$tmp/images" --jobs "$jobs" --quiet "$tmp/items.txt")
# zbarimg reads every file named on one command line, one after another.
zbar=$(seconds sh -c "cd '$tmp/images' && ls | xargs zbarimg -q --raw -Sdisable -Sqrcode.enable")
zbar_n=$(seconds sh -c "cd '$tmp/images' && ls | xargs -P $jobs -n $((count / jobs + 1)) zbarimg -q --raw -Sdisable -Sqrcode.enable")

sheet=$(seconds "$app/varnholt-batch" --check "$tmp/sheet.pdf" --quiet "$tmp/items.txt")
render=$(seconds pdftoppm -r 300 -gray -png "$tmp/sheet.pdf" "$tmp/pages/p")
zbar_pages=$(seconds sh -c "cd '$tmp/pages' && ls | xargs -P $jobs -n 64 zbarimg -q --raw -Sdisable -Sqrcode.enable")

printf '%s codes, %s cores\n' "$count" "$jobs"
printf 'images: check 1 job %.2f s (%s/s), %s jobs %.2f s (%s/s)\n' \
    "$check_1" "$(rate "$check_1")" "$jobs" "$check_n" "$(rate "$check_n")"
printf 'images: zbarimg 1 process %.2f s (%s/s), %s processes %.2f s (%s/s)\n' \
    "$zbar" "$(rate "$zbar")" "$jobs" "$zbar_n" "$(rate "$zbar_n")"
printf 'images: check on all cores / zbarimg one process: %sx; / zbarimg on all cores: %sx\n' \
    "$(ratio "$check_n" "$zbar")" "$(ratio "$check_n" "$zbar_n")"
printf 'sheet: check %.2f s (%s/s); pdftoppm 300 dpi %.2f s, then zbarimg on all cores %.2f s\n' \
    "$sheet" "$(rate "$sheet")" "$render" "$zbar_pages"
zbar_found=$(cd "$tmp/pages" && ls | xargs zbarimg -q --raw -Sdisable -Sqrcode.enable 2>/dev/null | wc -l)
printf 'sheet: zbarimg found %s of %s codes on the pages\n' "$zbar_found" "$count"
