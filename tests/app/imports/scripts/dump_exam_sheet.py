"""Prints every cell of the active sheet of an .xlsx as seen by openpyxl:
one JSON object with the sheet name and rows of [column, type, value]."""
import json
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        if c.value is None:
            continue
        cells.append([c.column, type(c.value).__name__, c.value])
    rows.append(cells)
print(json.dumps({"sheet": ws.title, "sheets": wb.sheetnames, "rows": rows}, ensure_ascii=False))
