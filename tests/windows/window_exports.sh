#!/bin/sh
# The workbooks the window test wrote through the window's own dialogs, read
# back by openpyxl: the day's records ("当日 导出.xlsx") and the check tool's
# results ("已扫状态 导出.xlsx"), every cell text in the text format "@",
# leading zeros and Chinese intact.
# Usage: window_exports.sh FOLDER (Debian's python3 with python3-openpyxl)
set -u
/usr/bin/python3 - "$1" <<'PY'
import os, sys
import openpyxl

folder = sys.argv[1]
failed = False

def rows_of(name):
    sheet = openpyxl.load_workbook(os.path.join(folder, name)).worksheets[0]
    out = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None and (cell.data_type != "s" or cell.number_format != "@"):
                print(f"FAIL {name} {cell.coordinate}: {cell.data_type} {cell.number_format}")
                global failed
                failed = True
        out.append([c.value for c in row])
    return out

def expect(what, got, wanted):
    global failed
    if got != wanted:
        print(f"FAIL {what}: {got!r} != {wanted!r}")
        failed = True
    else:
        print(f"ok   {what}")

day = rows_of("当日 导出.xlsx")
expect("day export: header", day[0], ["序号", "日期", "时间", "条码"])
expect("day export: numbers and barcodes", [(r[0], r[3]) for r in day[1:]],
       [("1", "000123"), ("2", "条码甲")])
results = rows_of("已扫状态 导出.xlsx")
expect("results export: header", results[0][:4], ["序号", "条码值", "已扫状态", "备注"])
expect("results export: rows", [(r[0], r[1], r[2]) for r in results[1:]],
       [("1", "SCANNED-1", "已扫"), ("2", "NOT-YET", "已扫"), ("3", "TYPED-1", "已扫")])
sys.exit(1 if failed else 0)
PY
