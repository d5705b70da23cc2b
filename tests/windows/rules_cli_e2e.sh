#!/bin/sh
# korvelc.exe rules under Wine on a storage folder with a Chinese name, against
# the Linux korvel given the same commands on a folder of its own:
#   - add (expressions, a device, Chinese text, keys, a pause, a control
#     character), move and remove: exit 0 and rules.txt byte for byte the same;
#   - list and show: the same lines, a rule's pace after its template;
#   - a bad expression: exit 2 and rules.txt left as it was, on both;
#   - a damaged rules.txt: exit 1 and its line named, on both.
#
# Usage: rules_cli_e2e.sh KORVELC_EXE LINUX_KORVEL
# Environment: WINE (the loader), WINEPREFIX.
set -u
EXE=$1
LINUX_KORVEL=$2
WINE=${WINE:-wine}
WORK=$(mktemp -d)
WIN_STORAGE="$WORK/输出 规则"
LINUX_STORAGE="$WORK/linux"
mkdir -p "$WIN_STORAGE" "$LINUX_STORAGE"
trap 'rm -rf "$WORK"' EXIT

. "$(dirname "$0")/checks.sh"

# Runs `rules ARGS` on both; standard output in $WORK/{win,linux}.out,
# standard error in $WORK/{win,linux}.err (CR LF of the console taken as LF);
# both exit codes must be EXPECTED_CODE.
# both NAME EXPECTED_CODE ARGS...
both() {
    name=$1
    code=$2
    shift 2
    "$WINE" "$EXE" rules "$@" --storage "$(winepath -w "$WIN_STORAGE" 2>/dev/null)" \
        >"$WORK/win.out" 2>"$WORK/win.err"
    win_code=$?
    "$LINUX_KORVEL" rules "$@" --storage "$LINUX_STORAGE" >"$WORK/linux.out" 2>"$WORK/linux.err"
    linux_code=$?
    expect "$name: exit codes (Windows, Linux)" "$win_code $linux_code" "$code $code"
    for f in win.out win.err; do
        tr -d '\r' <"$WORK/$f" >"$WORK/$f.lf" && mv "$WORK/$f.lf" "$WORK/$f"
    done
}

same_file() {
    if cmp -s "$WIN_STORAGE/rules.txt" "$LINUX_STORAGE/rules.txt"; then
        echo "ok: $1: rules.txt the same bytes"
    else
        fail "$1: rules.txt differs"
        diff "$LINUX_STORAGE/rules.txt" "$WIN_STORAGE/rules.txt" >&2
    fi
}

same_output() {
    expect "$1: the same output" "$(cat "$WORK/win.out")" "$(cat "$WORK/linux.out")"
}

both "add an expression" 0 add --match '^\d{13}$' --output '{barcode}{TAB}数量{ENTER}'
both "add for a device" 0 add --device '866-仓库' --controls name \
    --output '[{barcode}]{WAIT:100}{x1D}{{原样}}'
both "add with groups" 0 add --match '^(条码)(\d+)$' --output '{2}{TAB}{1}{ENTER}'
both "add an empty output" 0 add --match '^SKIP' --output ''
same_file "after four adds"
both "move" 0 move 3 1
both "remove" 0 remove 4
same_file "after move and remove"

both "list" 0 list
same_output "list"
# (a backslash of an expression shown doubled)
expect "list: the rules in their order" "$(cut -f1,2 "$WORK/win.out")" \
    "$(printf '1\t^(条码)(\\\\d+)$\n2\t^\\\\d{13}$\n3\t')"

both "show a barcode of the first rule" 0 show '条码42'
same_output "show 条码42"
expect "show: the groups in the template's places" "$(cat "$WORK/win.out")" "42{TAB}条码{ENTER}"
both "show for the device" 0 show 'ABC' --device '866-仓库'
same_output "show for the device"
expect "show: the device's rule" "$(cat "$WORK/win.out")" "[ABC]{WAIT:100}{x1D}{{原样}}"

both "add with a pace" 0 add --match '^P' --pace 20 --output '{barcode}{ENTER}'
same_file "after an add with a pace"
both "list with a pace" 0 list
same_output "list with a pace"
expect "list: the pace after the template" "$(sed -n 4p "$WORK/win.out")" \
    "$(printf '4\t^P\t\tkeep\t{barcode}{ENTER}\tpace=20')"
both "a pace out of range" 2 add --output x --pace 300
same_file "after a refused pace"

cp "$WIN_STORAGE/rules.txt" "$WORK/before.txt"
both "a bad expression" 2 add --match '(' --output x
expect "a bad expression: said on Windows" "$(grep -c '^korvel rules: ' "$WORK/win.err")" "1"
if cmp -s "$WORK/before.txt" "$WIN_STORAGE/rules.txt"; then
    echo "ok: a bad expression: rules.txt unchanged"
else
    fail "a bad expression changed rules.txt"
fi
same_file "after a refused add"

printf '[rule]\nmatch=(\noutput=x\n' >>"$WIN_STORAGE/rules.txt"
printf '[rule]\nmatch=(\noutput=x\n' >>"$LINUX_STORAGE/rules.txt"
both "a damaged file" 1 list
expect "a damaged file: the same error" "$(cat "$WORK/win.err")" "$(cat "$WORK/linux.err")"
expect "a damaged file: its line named" "$(grep -c 'rules.txt line' "$WORK/win.err")" "1"

ls "$WIN_STORAGE" | grep -q '\.tmp$' && fail "a temporary file was left in the storage folder"

if [ "$failures" -ne 0 ]; then
    echo "$failures rules command check(s) failed" >&2
    exit 1
fi
echo "korvel rules under Wine: all checks passed"
