#!/usr/bin/python3
"""Independent readers and writers of workbooks for the tests.

  workbooks.py read FILE.xlsx          every sheet, row and cell, read by openpyxl
  workbooks.py write-xlsx CELLS FILE   cells from CELLS written by openpyxl
  workbooks.py write-xls CELLS FILE    cells from CELLS written by xlwt (BIFF8)
  workbooks.py read-csv FILE.csv       a GBK CSV file read by Python's csv module,
                                       each cell taken as a spreadsheet takes it
  workbooks.py hostile KIND FILE       a small .xlsx that asks a reader for much:
                                       empty-strings (105 million empty shared
                                       strings, 3 cells naming the first ones),
                                       one-long-string (20,000 cells naming one
                                       shared string of 1 MiB), far-row (one cell
                                       in row 1,048,577)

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


def excel_text(value):
    """A cell's text as Excel shows it: the file format writes characters
    XML cannot hold (a carriage return) as _xHHHH_, which openpyxl leaves as
    they are and Excel decodes."""
    import re
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def read(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        out.append("S\t" + ws.title)
        for row in ws.iter_rows():
            out.append("R")
            for c in row:
                v = "" if c.value is None else excel_text(str(c.value))
                out.append("C\t%s\t%s\t%s" % (c.data_type, c.number_format, v.encode("utf-8").hex()))
    sys.stdout.write("\n".join(out) + "\n")


def spreadsheet_value(cell):
    """What a spreadsheet shows for a CSV cell: a formula that is one string
    literal ="..." yields its text; any other formula is reported as one."""
    if not cell.startswith("="):
        return cell
    body = cell[1:]
    if len(body) >= 2 and body[0] == '"' and body[-1] == '"':
        inner = body[1:-1]
        if '"' not in inner.replace('""', ""):
            return inner.replace('""', '"')
    return "FORMULA:" + cell


def read_csv(path):
    import csv
    out = []
    with open(path, encoding="gbk", newline="") as f:
        for row in csv.reader(f):
            out.append("R")
            for cell in row:
                out.append("C\ts\t\t%s" % spreadsheet_value(cell).encode("utf-8").hex())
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


HOSTILE_PARTS = {
    "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>',
    "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
}
SHEET_HEAD = '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
SST_HEAD = '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'


def hostile(kind, path):
    import zipfile
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, text in HOSTILE_PARTS.items():
            z.writestr(name, text)
        if kind == "empty-strings":
            blocks, per_block = 525, 200000
            named = (0, 1, 2)
            cells = "".join('<row r="%d"><c r="B%d" t="s"><v>%d</v></c></row>' % (r, r, i)
                            for r, i in enumerate(named, start=2))
            z.writestr("xl/worksheets/sheet1.xml", SHEET_HEAD + cells + "</sheetData></worksheet>")
            with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as f:
                f.write(SST_HEAD.encode())
                block = b"<si/>" * per_block
                for _ in range(blocks):
                    f.write(block)
                f.write(b"</sst>")
        elif kind == "one-long-string":
            cells = "".join('<row r="%d"><c r="B%d" t="s"><v>0</v></c></row>' % (r, r)
                            for r in range(2, 20002))
            z.writestr("xl/worksheets/sheet1.xml", SHEET_HEAD + cells + "</sheetData></worksheet>")
            z.writestr("xl/sharedStrings.xml",
                       SST_HEAD + "<si><t>" + "7" * (1 << 20) + "</t></si></sst>")
        elif kind == "far-row":
            z.writestr("xl/worksheets/sheet1.xml", SHEET_HEAD +
                       '<row r="2"><c r="B2" t="inlineStr"><is><t>A1</t></is></c></row>'
                       '<row r="1048577"><c r="B1048577"><v>7</v></c></row>'
                       "</sheetData></worksheet>")
            z.writestr("xl/sharedStrings.xml", SST_HEAD + "</sst>")
        else:
            sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    elif sys.argv[1] == "read-csv":
        read_csv(sys.argv[2])
    elif sys.argv[1] == "write-xlsx":
        write_xlsx(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "write-xls":
        write_xls(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "hostile":
        hostile(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])
