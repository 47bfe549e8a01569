#!/usr/bin/python3
"""The Hyundai job done plainly in Python, as the yardstick for ours.

Reads the first sheet with xlrd, converts it row by row and writes the Filled
and CubicValues workbooks beside the source with openpyxl's write_only mode.
No error handling beyond what Python gives: it is a measure of speed, run on
sheets that convert.

Run: /usr/bin/python3 bench/hyundai_yardstick.py SHEET   (python3-xlrd, python3-openpyxl)
"""
import datetime
import os
import sys

import openpyxl
import xlrd

HEADINGS = [
    "Origin", "Dest.", "Via", "Mode", "Curr.", "Carrier Organisation", "Cont/ULD",
    "Cont.Class", "Srv.Lvl.", "Car.Lvl.", "Comm.Code", "Ctrl.Cus.", "Consignor",
    "Consignee", "Units", "T/Time", "Freq.", "Freq.Unit", "Start Date", "Expiry Date",
    "Contract Number", "Dest.P/C", "Cross-Trade", "Is Pub.", "Origin P/C",
]
LOCATION_CODES = {
    "CNSHA": "CNSGH", "CNTAO": "CNQDG", "CNDLC": "CNDAL", "CNFOC": "CNFZG",
    "CNNAH": "CNSHG", "CNSWA": "CNSTG", "CNXMN": "CNXAM", "CNCGO": "CNZGZ",
}
CONTAINERS = [("20Gp", "20Gp", 3), ("40Gp", "40Gp", 4), ("40Hc", "40HC", 5)]


def date_text(serial, datemode):
    return datetime.datetime(*xlrd.xldate_as_tuple(serial, datemode)).strftime("%Y-%m-%d")


def main(path):
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    contract = None
    start_row = None
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            value = sheet.cell_value(r, c)
            if value == "S/C NO.":
                contract = sheet.cell_value(r, c + 1)
            if value == "POL":
                start_row = r + 2
                break
    end_bound = None
    for r in range(16, sheet.nrows):
        if sheet.cell_value(r, 1) != "" and sheet.cell_value(r, 2) == "":
            end_bound = r - 1
            break

    filled = openpyxl.Workbook(write_only=True)
    filled_sheet = filled.create_sheet()
    filled_sheet.append(HEADINGS)
    cubic = openpyxl.Workbook(write_only=True)
    cubic_sheet = cubic.create_sheet()
    for r in range(start_row, end_bound):
        row = sheet.row_values(r)
        if row[2] == "" or row[3] == "":
            continue
        via = row[10].split()[-1]
        start = date_text(row[15], book.datemode)
        expiry = date_text(row[16], book.datemode)
        port = row[2]
        origin = LOCATION_CODES.get(port, port) if isinstance(port, str) else port
        transit = max(row[11], row[12], row[13])
        for filled_type, cubic_type, rate_column in CONTAINERS:
            line = [None] * 21
            line[0] = origin
            line[1] = "AUEC"
            line[2] = via
            line[3] = "SEA"
            line[4] = "USD"
            line[6] = filled_type
            line[7] = "N"
            line[8] = "STD"
            line[15] = transit if transit != "" else None
            line[18] = start
            line[19] = expiry
            line[20] = contract
            filled_sheet.append(line)
            rate = row[rate_column]
            cubic_sheet.append([rate if rate != "" else None, port, cubic_type, start, expiry])

    base = os.path.join(os.path.dirname(path), os.path.basename(path).split(".")[0])
    filled.save(base + "_Filled.xls")
    cubic.save(base + "_CubicValues.xls")


if __name__ == "__main__":
    main(sys.argv[1])
