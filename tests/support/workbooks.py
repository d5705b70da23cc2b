#!/usr/bin/python3
"""Independent readers and writers of workbooks for the tests.

  workbooks.py read FILE.xlsx          every sheet, row and cell, read by openpyxl
  workbooks.py write-xlsx CELLS FILE   cells from CELLS written by openpyxl
  workbooks.py write-xls CELLS FILE    cells from CELLS written by xlwt (BIFF8)

read prints "S<TAB>sheet name" per sheet, "R" per row and
"C<TAB>data type<TAB>number format<TAB>value as UTF-8 hex" per cell (an
empty cell gives the type "n" and an empty value).
CELLS lines: "row<TAB>column<TAB>kind<TAB>value", 1-based, kind s (text),
i (integer) or f (float); a line "sheet<TAB>name" starts another sheet.
"""
import sys


def read_cells(path):
    sheets = [("Sheet1", [])]
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line:
                continue
            parts = line.split("\t")
            if parts[0] == "sheet":
                sheets.append((parts[1], []))
                continue
            row, col, kind, value = int(parts[0]), int(parts[1]), parts[2], parts[3]
            value = {"s": str, "i": int, "f": float}[kind](value)
            sheets[-1][1].append((row, col, value))
    return sheets


def read(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        out.append("S\t" + ws.title)
        for row in ws.iter_rows():
            out.append("R")
            for c in row:
                v = "" if c.value is None else str(c.value)
                out.append("C\t%s\t%s\t%s" % (c.data_type, c.number_format, v.encode("utf-8").hex()))
    sys.stdout.write("\n".join(out) + "\n")


def write_xlsx(cells_file, path):
    import openpyxl
    wb = openpyxl.Workbook()
    for i, (name, items) in enumerate(read_cells(cells_file)):
        ws = wb.active if i == 0 else wb.create_sheet(name)
        for row, col, value in items:
            ws.cell(row=row, column=col, value=value)
    wb.save(path)


def write_xls(cells_file, path):
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    for name, items in read_cells(cells_file):
        ws = wb.add_sheet(name)
        for row, col, value in items:
            ws.write(row - 1, col - 1, value)
    wb.save(path)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    elif sys.argv[1] == "write-xlsx":
        write_xlsx(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "write-xls":
        write_xls(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])
