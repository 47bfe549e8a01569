#!/usr/bin/python3
"""Checks that two workbooks hold the same values, cell for cell, and the
same cells marked red: the yardstick's outputs against ours.

Empty text and an empty cell count as the same, and so do a whole number
and the same number as a float; nothing else does.

Run: /usr/bin/python3 bench/same-outputs.py OURS.xlsx THEIRS.xlsx
     (python3-openpyxl); prints the first differences, exits 1 on any
"""
import itertools
import sys

import openpyxl


def cells(path):
    """Each row's (value, marked) pairs, trailing empty ones dropped."""
    # Opened as a file: openpyxl goes by the name, and ours end in ".xls".
    book = openpyxl.load_workbook(open(path, "rb"), read_only=True)
    for row in book.worksheets[0].iter_rows():
        line = []
        for cell in row:
            value = getattr(cell, "value", None)
            fill = getattr(cell, "fill", None)
            marked = (fill is not None and fill.fill_type == "solid"
                      and fill.fgColor.rgb == "FFFF0000")
            line.append((None if value == "" else value, marked))
        while line and line[-1] == (None, False):
            line.pop()
        yield line


def main(ours_path, theirs_path):
    differences = 0
    rows = 0
    for number, (ours, theirs) in enumerate(
            itertools.zip_longest(cells(ours_path), cells(theirs_path), fillvalue=[]), start=1):
        rows += 1
        for column, (a, b) in enumerate(
                itertools.zip_longest(ours, theirs, fillvalue=(None, False)), start=1):
            if a == b:
                continue
            differences += 1
            if differences <= 10:
                print("row %d column %d: ours %r, theirs %r" % (number, column, a, b))
    print("%s: %d rows, %d differences" % (ours_path, rows, differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
