#!/usr/bin/python3
"""Writes hyundai-sample.xlsx: a small Hyundai-layout rate sheet with
fictional rates, for trying `ratedesk convert hyundai examples/hyundai-sample.xlsx`.

Run: /usr/bin/python3 examples/make_hyundai_sample.py   (needs python3-openpyxl)
in a checkout: the rate lines are written by the fixtures' helper, so the
sample has the layout the converter's tests pin.
"""
import datetime
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "fixtures"))
from fixturelib import hyundai_rate_lines, new_book, put_cells, put_row  # noqa: E402

# port of loading, 20', 40', 40'HC, routing, transit times (min, usual, max)
ROWS = [
    ("CNSHA", 1180, 2150, 2200, "SHANGHAI VIA BUSAN", 17, 19, 21),
    ("CNNGB", 1200, 2180, 2230, "NINGBO VIA BUSAN", 18, 20, 22),
    ("CNTAO", 1260, 2290, 2340, "QINGDAO VIA KWANGYANG", 20, 22, 25),
    ("CNXMN", 1310, 2400, 2450, "XIAMEN VIA KAOHSIUNG", 19, 21, 23),
    ("KRPUS", 990, 1790, 1840, "BUSAN DIRECT", 14, 15, 16),
    ("KRKAN", 1010, 1820, 1870, "KWANGYANG VIA BUSAN", 15, 16, 18),
    ("TWKHH", 1090, 1950, 2000, "KAOHSIUNG DIRECT", 13, 14, 16),
    ("JPYOK", None, None, None, "YOKOHAMA VIA BUSAN", 20, 21, 22),  # no rates this month
    ("JPTYO", 1420, 2620, 2670, "TOKYO VIA BUSAN", 19, 21, 24),
]
VALID_FROM = datetime.datetime(2024, 4, 1)
VALID_TO = datetime.datetime(2024, 4, 30)


def main():
    wb, ws = new_book("AUEC")
    put_cells(ws, {"A1": "SAMPLE CARRIER - FAR EAST TO AUSTRALIA EAST COAST (fictional rates)",
                   "B3": "S/C NO.", "C3": "SMPL-AU-2404",
                   "B4": "Rates in USD per container, subject to local charges"})
    put_row(ws, 6, {"B": "NO", "C": "POL", "D": "20'DC", "E": "40'DC", "F": "40'HC",
                    "K": "ROUTING", "L": "T/T MIN", "M": "T/T", "N": "T/T MAX",
                    "P": "VALID FROM", "Q": "VALID TO"})
    ws["C7"] = "(UN/LOCODE)"
    hyundai_rate_lines(ws, 8, ROWS, VALID_FROM, VALID_TO, "dd-mmm-yy")
    # The end of the table: a remark in column B with column C empty; the row
    # above it is left blank, as the converter never reads it.
    ws["B19"] = "Remarks: rates exclude THC and BAF"
    ws["B20"] = "Fictional data for demonstration only"
    wb.save(os.path.join(HERE, "hyundai-sample.xlsx"))


if __name__ == "__main__":
    main()
