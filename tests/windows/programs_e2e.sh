#!/bin/sh
# The two Windows programs of one build, under Wine:
#   - korvel.exe is a window program (PE subsystem "Windows GUI"), so starting
#     it opens no console; korvelc.exe is a console one ("Windows CUI"), so
#     cmd.exe and scripts wait for it and see its exit code;
#   - korvelc.exe run by cmd /c: a bad option's error text and exit code 2
#     reach the caller, --help's usage too;
#   - korvel.exe --help with its output redirected to a file, by cmd and by
#     the Linux shell: the usage is in the file (a window program still
#     writes into the handles it was given);
#   - korvel.exe check on a workbook list: the list is read by a child the
#     window program starts of itself, with pipes for its handles; the lines
#     and exit code are korvelc.exe's.
# tests/windows/test_win32_console.cpp covers korvel.exe on a console.
#
# Usage: programs_e2e.sh BUILD_DIR
# Environment: WINE (the loader), WINEPREFIX.
set -u
BUILD=$(cd "$1" && pwd)
WINE=${WINE:-wine}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

. "$(dirname "$0")/checks.sh"

# contains NAME TEXT LINE
contains() {
    if printf '%s\n' "$2" | tr -d '\r' | grep -qxF -- "$3"; then
        echo "ok: $1"
    else
        fail "$1: no line '$3' in:"
        printf '%s\n' "$2" | head -n 20 >&2
    fi
}

subsystem() { x86_64-w64-mingw32-objdump -p "$BUILD/$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'; }
expect "korvel.exe is a window program" "$(subsystem korvel.exe)" "(Windows GUI)"
expect "korvelc.exe is a console program" "$(subsystem korvelc.exe)" "(Windows CUI)"

win() { winepath -w "$1" 2>/dev/null; }
KORVEL=$(win "$BUILD/korvel.exe")
KORVELC=$(win "$BUILD/korvelc.exe")
USAGE_LINE="  korvel --headless [options]      the receiver without windows"

# cmd /c returns the program's exit code; its output goes to cmd's handles.
out=$(cd "$WORK" && "$WINE" cmd /c "$KORVELC" export --bogus 2>"$WORK/err")
code=$?
expect "korvelc export --bogus through cmd: exit code" "$code" "2"
expect "korvelc export --bogus through cmd: nothing on stdout" "$out" ""
contains "korvelc export --bogus through cmd: the error on stderr" "$(cat "$WORK/err")" \
    "korvel export: unknown argument '--bogus'"

out=$(cd "$WORK" && "$WINE" cmd /c "$KORVELC" --help 2>&1)
expect "korvelc --help through cmd: exit code" "$?" "0"
contains "korvelc --help through cmd: the usage" "$out" "$USAGE_LINE"

# A batch line as a user types it: cmd redirects korvel.exe's stdout to a file.
(cd "$WORK" && "$WINE" cmd /c "$KORVEL --help > $(win "$WORK/用法.txt")" >/dev/null 2>&1)
contains "korvel.exe --help > file in cmd: the usage in the file" "$(cat "$WORK/用法.txt" 2>/dev/null)" \
    "$USAGE_LINE"

"$WINE" "$BUILD/korvel.exe" --help >"$WORK/usage" 2>"$WORK/usage.err"
expect "korvel.exe --help > file: exit code" "$?" "0"
contains "korvel.exe --help > file: the usage in the file" "$(cat "$WORK/usage")" "$USAGE_LINE"
expect "korvel.exe --help > file: nothing on stderr" "$(cat "$WORK/usage.err")" ""

# check: a workbook list read through the list reader child of either program.
STORAGE="$WORK/历史"
mkdir -p "$STORAGE/data"
sqlite3 "$STORAGE/data/content.db" <<'SQL'
Create table tiaoma(id integer PRIMARY KEY,Date text,time text,user text NOT NULL DEFAULT '',tiaoma text NOT NULL DEFAULT '',beizhu text NOT NULL DEFAULT '');
Create table config(id integer PRIMARY KEY,com_name text unique,com_status text,com_value text);
insert into tiaoma(Date,time,user,tiaoma,beizhu) values ('20260301','08:00:01','dev','条码甲','');
SQL
printf '1\t2\ts\t条码\n2\t2\ts\t条码甲\n3\t2\ts\tmissing-1\n' >"$WORK/cells"
/usr/bin/python3 "$ROOT/tests/support/workbooks.py" write-xlsx "$WORK/cells" "$WORK/清单.xlsx"
check() {
    "$WINE" "$BUILD/$1" check "$(win "$WORK/清单.xlsx")" --day 20260301 --storage "$(win "$STORAGE")" \
        >"$WORK/check.out" 2>"$WORK/check.err"
    code=$?
    tr -d '\r' <"$WORK/check.out"
    echo "exit $code"
}
console_check=$(check korvelc.exe)
window_check=$(check korvel.exe)
expect "korvelc.exe check: the list's lines" "$console_check" "$(printf '条码甲\t已扫\t08:00:01\nmissing-1\t未扫\t\nexit 0')"
expect "korvel.exe check: what korvelc.exe prints" "$window_check" "$console_check"

[ $failures -eq 0 ] || { echo "programs_e2e: $failures failure(s)" >&2; exit 1; }
echo "programs_e2e: all passed"
