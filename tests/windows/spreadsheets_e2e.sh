#!/bin/sh
# korvelc.exe export and check under Wine, on a history in a folder with a
# Chinese name, checked by Linux tools:
#   - export --all to "导出 全部.xlsx": openpyxl reads every cell as text in
#     the text format "@", "000123" and an 18-digit barcode exact;
#   - export --day to a .csv: GBK bytes with CR LF, as on Linux;
#   - check on a list made by openpyxl (.xlsx) and by xlwt (.xls), both with
#     Chinese names: the same lines as the Linux korvel prints;
#   - check on a damaged .xls: an error line and exit code 1, not a crash.
#
# Usage: spreadsheets_e2e.sh KORVEL_EXE LINUX_KORVEL
# Environment: WINE (the loader), WINEPREFIX.
set -u
EXE=$1
LINUX_KORVEL=$2
WINE=${WINE:-wine}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORKBOOKS="/usr/bin/python3 $ROOT/tests/support/workbooks.py"
WORK=$(mktemp -d)
STORAGE="$WORK/历史 数据"
trap 'rm -rf "$WORK"' EXIT

. "$(dirname "$0")/checks.sh"

win() { winepath -w "$1" 2>/dev/null; }
korvel() { "$WINE" "$EXE" "$@" --storage "$(win "$STORAGE")" 2>"$WORK/err"; }

# The history, made with the Linux sqlite3 tool in the store's own layout.
mkdir -p "$STORAGE/data"
sqlite3 "$STORAGE/data/content.db" <<'SQL'
Create table tiaoma(id integer PRIMARY KEY,Date text,time text,user text NOT NULL DEFAULT '',tiaoma text NOT NULL DEFAULT '',beizhu text NOT NULL DEFAULT '');
Create table config(id integer PRIMARY KEY,com_name text unique,com_status text,com_value text);
insert into tiaoma(Date,time,user,tiaoma,beizhu) values
  ('20260301','08:00:01','dev','000123',''),
  ('20260301','08:00:02','dev','123456789012345678',''),
  ('20260301','08:00:03','dev','条码甲',''),
  ('20260302','09:00:00','dev','next-day','');
SQL

# export --all: a workbook under a Chinese name with a space.
XLSX="$WORK/导出 全部.xlsx"
korvel export --all --out "$(win "$XLSX")" >/dev/null
expect "export --all exit code" "$?" "0"
cells=$($WORKBOOKS read "$XLSX" | awk -F'\t' '$1 == "C" { print $2 "|" $3 "|" $4 }')
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
expect "workbook cells: text, format @, values exact" "$cells" "s|@|$(hex 序号)
s|@|$(hex 日期)
s|@|$(hex 时间)
s|@|$(hex 条码)
s|@|$(hex 1)
s|@|$(hex 20260301)
s|@|$(hex 08:00:01)
s|@|$(hex 000123)
s|@|$(hex 2)
s|@|$(hex 20260301)
s|@|$(hex 08:00:02)
s|@|$(hex 123456789012345678)
s|@|$(hex 3)
s|@|$(hex 20260301)
s|@|$(hex 08:00:03)
s|@|$(hex 条码甲)
s|@|$(hex 4)
s|@|$(hex 20260302)
s|@|$(hex 09:00:00)
s|@|$(hex next-day)"
expect "no temporary file left beside the workbook" "$(ls -A "$WORK" | grep -c '^\.')" "0"

# export --day to CSV: the bytes the Linux korvel writes (GBK, CR LF).
korvel export --day 20260301 --out "$(win "$WORK/x.csv")" >/dev/null
expect "export --day exit code" "$?" "0"
"$LINUX_KORVEL" export --day 20260301 --out "$WORK/linux.csv" --storage "$STORAGE" >/dev/null 2>&1
expect "CSV as on Linux" "$(od -An -tx1 "$WORK/x.csv")" "$(od -An -tx1 "$WORK/linux.csv")"
expect "CSV is GBK with CR LF" "$(iconv -f GBK -t UTF-8 "$WORK/x.csv" | sed -n 4p | od -An -c | tr -s ' ')" \
    "$(printf '3,20260301,08:00:03,="条码甲"\r\n' | od -An -c | tr -s ' ')"

# check: lists made by openpyxl and xlwt, read by both programs.
printf '1\t2\ts\t条码\n2\t2\ts\t000123\n3\t2\ts\t条码甲\n4\t2\ts\tmissing-1\n5\t2\ti\t6901234567890\n' >"$WORK/cells"
$WORKBOOKS write-xlsx "$WORK/cells" "$WORK/清单.xlsx"
$WORKBOOKS write-xls "$WORK/cells" "$WORK/清单 旧.xls"
for list in "清单.xlsx" "清单 旧.xls"; do
    on_wine=$(korvel check "$(win "$WORK/$list")" --day 20260301 | tr -d '\r')
    code=$?
    on_linux=$("$LINUX_KORVEL" check "$WORK/$list" --day 20260301 --storage "$STORAGE" 2>&1)
    expect "check $list: exit code" "$code" "0"
    [ -n "$on_linux" ] || fail "check $list: the Linux korvel printed nothing"
    expect "check $list: the lines the Linux korvel prints" "$on_wine" "$on_linux"
done

# A damaged .xls (freexl reads past a buffer on it): an error line, not a crash.
cp "$ROOT/tests/check/data/damaged-iconv.xls" "$WORK/坏.xls"
korvel check "$(win "$WORK/坏.xls")" --day 20260301 >/dev/null
code=$?
expect "damaged .xls: exit code" "$code" "1"
expect "damaged .xls: one error line" "$(tr -d '\r' <"$WORK/err" | grep -c '^korvel check: cannot read .*坏.xls')" "1"

[ $failures -eq 0 ] || { echo "spreadsheets_e2e: $failures failure(s)" >&2; exit 1; }
echo "spreadsheets_e2e: all passed"
