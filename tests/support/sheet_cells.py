#!/usr/bin/python3
"""Prints the first sheet of a workbook as openpyxl reads it, as JSON:
{"A1": {"value": ..., "fill": ["solid", "FFFF0000", "FFFF0000"]}, ...} for
every cell with a value or a pattern fill. Run with /usr/bin/python3."""
import io
import json
import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")
# Through a file object: openpyxl judges a path by its extension, and ours say .xls.
with open(sys.argv[1], "rb") as package:
    sheet = openpyxl.load_workbook(io.BytesIO(package.read())).worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        entry = {}
        if cell.value is not None:
            entry["value"] = cell.value
        fill = cell.fill
        if fill is not None and fill.fill_type is not None:
            entry["fill"] = [fill.fill_type, fill.fgColor.rgb, fill.bgColor.rgb]
        if entry:
            cells[cell.coordinate] = entry
print(json.dumps(cells, default=str))
