#!/usr/bin/python3
"""The converters' jobs done plainly in Python, as the yardstick for ours.

Reads the rate sheets with xlrd (and, for all but Hyundai, port_codes.xlsx
from the working directory), converts them row by row and writes the Filled
and CubicValues workbooks beside the source with openpyxl's write_only mode,
unresolved ports marked red. No error handling beyond what Python gives: it
is a measure of speed, run on sheets that convert.

Run: /usr/bin/python3 bench/yardstick.py hyundai|hapag|hsud|oocl|msc SHEET
     (python3-xlrd, python3-openpyxl)
"""
import datetime
import os
import sys

import openpyxl
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import PatternFill
import xlrd

HEADINGS = [
    "Origin", "Dest.", "Via", "Mode", "Curr.", "Carrier Organisation", "Cont/ULD",
    "Cont.Class", "Srv.Lvl.", "Car.Lvl.", "Comm.Code", "Ctrl.Cus.", "Consignor",
    "Consignee", "Units", "T/Time", "Freq.", "Freq.Unit", "Start Date", "Expiry Date",
    "Contract Number", "Dest.P/C", "Cross-Trade", "Is Pub.", "Origin P/C",
]
RED = PatternFill("solid", fgColor="FFFF0000", bgColor="FFFF0000")
LEGEND = PatternFill("solid", fgColor="0000FFFF", bgColor="00008000")


class Output:
    """The two workbooks, written row by row."""

    def __init__(self):
        self.filled = openpyxl.Workbook(write_only=True)
        self.filled_sheet = self.filled.create_sheet()
        self.filled_sheet.append(HEADINGS)
        self.cubic = openpyxl.Workbook(write_only=True)
        self.cubic_sheet = self.cubic.create_sheet()

    def marked(self, sheet, value, mark):
        if not mark:
            return value
        cell = WriteOnlyCell(sheet, value=value)
        cell.fill = RED
        return cell

    def save(self, path):
        base = os.path.join(os.path.dirname(path), os.path.basename(path).split(".")[0])
        self.save_as(base + "_Filled.xls", base + "_CubicValues.xls")

    def save_as(self, filled_path, cubic_path):
        self.filled.save(filled_path)
        self.cubic.save(cubic_path)


def blank(value):
    return None if value == "" else value


def last_row_holding(sheet, label):
    found = None
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            if sheet.cell_value(r, c) == label:
                found = (r, c)
                break
    return found


def first_row_holding(sheet, label):
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            if sheet.cell_value(r, c) == label:
                return r, c
    return None


def port_codes():
    """First-comma names to the code of their topmost row."""
    table = xlrd.open_workbook("port_codes.xlsx").sheet_by_index(0)
    codes = {}
    for r in range(table.nrows):
        name = table.cell_value(r, 4).split(",")[0]
        codes.setdefault(name, table.cell_value(r, 0))
    return codes


HYUNDAI_CODES = {
    "CNSHA": "CNSGH", "CNTAO": "CNQDG", "CNDLC": "CNDAL", "CNFOC": "CNFZG",
    "CNNAH": "CNSHG", "CNSWA": "CNSTG", "CNXMN": "CNXAM", "CNCGO": "CNZGZ",
}


def hyundai(path):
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

    def date_text(serial):
        return datetime.datetime(*xlrd.xldate_as_tuple(serial, book.datemode)).strftime("%Y-%m-%d")

    out = Output()
    for r in range(start_row, end_bound):
        row = sheet.row_values(r)
        if row[2] == "" or row[3] == "":
            continue
        via = row[10].split()[-1]
        start = date_text(row[15])
        expiry = date_text(row[16])
        port = row[2]
        origin = HYUNDAI_CODES.get(port, port) if isinstance(port, str) else port
        transit = blank(max(row[11], row[12], row[13]))
        for filled_type, cubic_type, rate_column in (("20Gp", "20Gp", 3), ("40Gp", "40Gp", 4),
                                                     ("40Hc", "40HC", 5)):
            out.filled_sheet.append([origin, "AUEC", via, "SEA", "USD", None, filled_type, "N",
                                     "STD", None, None, None, None, None, None, transit, None,
                                     None, start, expiry, contract])
            out.cubic_sheet.append([blank(row[rate_column]), port, cubic_type, start, expiry])
    out.save(path)


def hapag_places(codes, text):
    """Ports of loading of a location text, each with whether it stayed unresolved."""
    places = text.split(";")
    if places and places[-1] == "":
        places.pop()
    ports = []
    for place in places:
        name = None
        for i, ch in enumerate(place):
            if ch == "(":
                name = place[:i].strip(" ")
                break
            if i + 1 == len(place):
                name = place
                break
            if ch == ",":
                name = place[:i].strip(" ")
                break
        if name is None:
            continue
        ports.append((codes[name], False) if name in codes else (name, True))
    return ports


HAPAG_CONTAINERS = [("20GP", 23), ("40GP", 24), ("40HC", 25), ("20RE", 26), ("40RE", 27),
                    ("40GP", 34), ("40HC", 34)]


def hapag(path):
    codes = port_codes()
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    heading, _ = last_row_holding(sheet, "Area From")
    out = Output()
    for r in range(heading + 1, sheet.nrows):
        row = sheet.row_values(r)
        code = row[9]
        ports = hapag_places(codes, row[8]) if code == "N/A" else [(code, False)]
        for port, unresolved in ports:
            for container, rate_column in HAPAG_CONTAINERS:
                rate = row[rate_column]
                if rate == "":
                    continue
                out.filled_sheet.append([
                    out.marked(out.filled_sheet, blank(port), unresolved), blank(row[12]), None,
                    "SEA", "USD", None, container, "N", "STD", None, blank(row[19]), None, None,
                    None, None, None, None, None, blank(row[43]), blank(row[44])])
                out.cubic_sheet.append([
                    rate, out.marked(out.cubic_sheet, blank(port), unresolved), blank(row[12]),
                    container, blank(row[43]), blank(row[44])])
    out.save(path)


def hsud_names(codes, text):
    """Entries of a location text and whether a name stayed unresolved."""
    names = []
    current = ""
    for ch in text:
        if ch == "(":
            names.append(current.strip())
            break
        if ch == ":":
            current = ""
        elif ch == ",":
            names.append(current.strip())
            current = ""
        else:
            current += ch
    entries = []
    for name in names:
        if name not in codes:
            return entries + [text], True
        entries.append(codes[name])
    return entries, False


HSUD_COMMODITIES = {"GENERAL": "GEN", "NOR": "GEN", "DG": "HAZ", "REEFER": "REF"}
HSUD_LEGEND = ["Column A - Frieght Rates", "Column E - BAF Rates", "Column F - ECA Rates",
               "Column G - ISPS Rates", "Column H - PAN Rates"]


def hsud(path):
    codes = port_codes()
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    heading, _ = last_row_holding(sheet, "POL")
    dates_row, dates_col = last_row_holding(sheet, "Agr. Eff. Date")
    start = blank(sheet.cell_value(dates_row, dates_col + 1))
    expiry = blank(sheet.cell_value(dates_row + 1, dates_col + 1))
    out = Output()
    pairs = 0
    for r in range(heading + 1, sheet.nrows):
        row = sheet.row_values(r)
        pols, pol_failed = hsud_names(codes, row[7] + "(")
        pods, pod_failed = hsud_names(codes, row[12])
        for pol in pols:
            for pod in pods:
                kind = row[18]
                if kind in ("RF", "RH"):
                    kind = "RE"
                container = str(int(row[17])) + str(kind)
                rates = [blank(row[c].replace(",", "")) for c in (29, 31, 35, 37, 39)]
                out.filled_sheet.append([
                    out.marked(out.filled_sheet, pol, pol_failed),
                    out.marked(out.filled_sheet, pod, pod_failed), None, "SEA", "USD", None,
                    container, "N", "STD", None, HSUD_COMMODITIES.get(row[19]), None, None, None,
                    None, blank(row[22]), None, None, start, expiry])
                line = [rates[0], container, out.marked(out.cubic_sheet, pol, pol_failed),
                        out.marked(out.cubic_sheet, pod, pod_failed)] + rates[1:] + [start, expiry]
                if pairs < 5:
                    legend = WriteOnlyCell(out.cubic_sheet, value=HSUD_LEGEND[pairs])
                    legend.fill = LEGEND
                    line.append(legend)
                out.cubic_sheet.append(line)
                pairs += 1
    out.save(path)


def whole_port_codes():
    """Whole names (texts only) to the code of their topmost row."""
    table = xlrd.open_workbook("port_codes.xlsx").sheet_by_index(0)
    codes = {}
    for r in range(table.nrows):
        name = table.cell_value(r, 4)
        if isinstance(name, str):
            codes.setdefault(name, table.cell_value(r, 0))
    return codes


def as_text(value):
    return value if isinstance(value, str) else repr(value)


def oocl_origins(codes, text):
    """The codes of an origin text's names, or None at the first unknown one."""
    found = []
    name = ""

    def look_up():
        query = "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in name.strip(" "))
        if query not in codes:
            return False
        found.append(codes[query])
        return True

    for i, ch in enumerate(text):
        code = ord(ch)
        if 65 <= code <= 122 or ch in " ,":
            name += ch
        if ch == "(" or (code < 65 and ch not in "/ ,;"):
            return found if look_up() else None
        if ch in "/;":
            if not look_up():
                return None
            name = ""
        if i + 1 == len(text) and name != " ":
            if not look_up():
                return None
    return found


OOCL_NZ_FOUR = ["NZAKL", "NZLYT", "NZNPR", "NZTRG"]
OOCL_DESTINATIONS = {
    "Akl, Lyt, Npr & Trg\uff08CNS\uff09": OOCL_NZ_FOUR,
    "Bne, Syd & Melb": ["AUEC"],
    "Adl & Fre": ["AUADL", "AUFRE"],
    "Bne, Syd, Melb, Adl & Fre": ["AU"],
    "Akl, Lyt, Npr & Trg(CNS)": ["NZAKL", "NZLYT", "NZNPR", "NZWLG", "NZTRG"],
    "Wel": ["NZWLG"],
    "Akl, Lyt, Npr, Wel & Trg": OOCL_NZ_FOUR,
    "Bne, Syd, Melb, Ade & Fre": ["AU"],
    "Akl, Lyt, Npr & Trg": OOCL_NZ_FOUR,
    "Akl, Lyt, Npr & Trg\uff08NZS\uff09": OOCL_NZ_FOUR,
    "Adl": ["AUADL"],
    "Fre": ["AUFRE"],
    " Fre": ["AUFRE"],
    "Adl ": ["AUADL"],
}


def oocl_day(part):
    """"1/7/21" as "01-07-2021", or None."""
    pieces = part.split("/")
    if len(pieces) < 3:
        return None
    day, month, year = pieces[0], pieces[1], "/".join(pieces[2:])
    if not (1 <= len(day) <= 2 and 1 <= len(month) <= 2 and len(year) == 2):
        return None
    if not all(c in "0123456789" for c in day + month + year):
        return None
    day, month, year = int(day), int(month), int(year)
    year += 1900 if year >= 69 else 2000
    try:
        datetime.date(year, month, day)
    except ValueError:
        return None
    return "%02d-%02d-%d" % (day, month, year)


def oocl_validity(text):
    parts = text.split("-")
    if len(parts) < 2:
        return text, None
    start, expiry = oocl_day(parts[0].strip()), oocl_day(parts[1].strip())
    if start is None or expiry is None:
        return text, None
    return start, expiry


def oocl(path):
    codes = whole_port_codes()
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    heading, _ = first_row_holding(sheet, "Origin")
    end = next(r for r in range(16, sheet.nrows)
               if sheet.cell_value(r, 1) != "" and sheet.cell_value(r, 2) == ""
               and sheet.cell_value(r, 3) == "")
    # Column B's merged ranges by their row numbers (from 1), each with the
    # first value in column B of its rows but the last.
    ranges = []
    for first, after, column, _ in sheet.merged_cells:
        if column != 1:
            continue
        texts = [sheet.cell_value(r, 1) for r in range(first, after - 1)
                 if sheet.cell_value(r, 1) != ""]
        ranges.append((first + 1, after, texts[0] if texts else None))
    out = Output()
    carried = " "
    for r in range(heading + 1, end):
        row = sheet.row_values(r)
        origin, destination = row[1], row[2]
        if row[3] == "" or destination == "" or origin == "Origin":
            continue
        if origin == "":
            # The range over rows s to e (from 1) answers rows s + 1 to e + 1.
            answer = next((text for first, last, text in ranges if first <= r <= last), False)
            if answer is None:
                raise ValueError("row %d: its range has no origin" % (r + 1))
            if answer is not False:
                carried = answer
        else:
            carried = origin
        pol = oocl_origins(codes, carried) if isinstance(carried, str) else None
        pols, pol_failed = (pol, False) if pol is not None else ([as_text(carried)], True)
        dests = OOCL_DESTINATIONS.get(destination) if isinstance(destination, str) else None
        dests, dest_failed = (dests, False) if dests is not None else ([as_text(destination)],
                                                                       True)
        start, expiry = oocl_validity(as_text(row[8]))
        for pol in pols:
            for dest in dests:
                for container, rate_column in (("20Gp", 3), ("40Gp", 4), ("40Hc", 5)):
                    out.filled_sheet.append([
                        out.marked(out.filled_sheet, pol, pol_failed),
                        out.marked(out.filled_sheet, dest, dest_failed), None, "SEA", "USD",
                        "OOCL_WW", container, "N", "STD", None, "GEN", None, None, None, None,
                        None, None, None, start, expiry])
                    out.cubic_sheet.append([
                        blank(row[rate_column]), container,
                        out.marked(out.cubic_sheet, pol, pol_failed),
                        out.marked(out.cubic_sheet, dest, dest_failed), start, expiry])
    out.save(path)


def msc_values(text):
    """One value per comma-separated part cut at "(", or the whole text."""
    if text.find(",") <= 0:
        return [text.strip(" ")]
    return [part.split("(")[0].strip(" ") for part in text.split(",") if part.strip(" ")]


# Sheet index, then the columns of ports of loading, of discharge, sizes,
# commodity, rate, start and expiry.
MSC_SHEETS = [(3, 6, 10, 13, 0, 15, 24, 25), (5, 5, 7, 10, 0, 11, 19, 20)]
MSC_CONTAINERS = {"20DV": "20GP", "40DV": "40GP"}


def msc(path):
    codes = port_codes()
    book = xlrd.open_workbook(path)
    out = Output()

    def ports(text):
        """Codes, or the name with a blank after it, marked."""
        return [(codes[name], False) if name in codes else (name + " ", True)
                for name in msc_values(text)]

    for index, loading, discharge, sizes, commodity, rate, start, expiry in MSC_SHEETS:
        sheet = book.sheet_by_index(index)
        heading, _ = first_row_holding(sheet, "Port(s) of load")
        end = next(r for r in range(heading + 1, sheet.nrows)
                   if sheet.cell_value(r, loading) == "")
        label_row, label_col = last_row_holding(sheet, "Effective from:")
        defaults = (sheet.cell_value(label_row, label_col + 2),
                    sheet.cell_value(label_row + 1, label_col + 2))
        for r in range(heading + 1, end):
            row = sheet.row_values(r)
            if row[rate] == "DELETE":
                continue
            dates = [fallback if row[c] in ("", "DELETE") else row[c]
                     for c, fallback in zip((start, expiry), defaults)]
            for pol, pol_failed in ports(row[loading]):
                for pod, pod_failed in ports(row[discharge]):
                    for size in msc_values(row[sizes]):
                        out.filled_sheet.append([
                            out.marked(out.filled_sheet, pol, pol_failed),
                            out.marked(out.filled_sheet, pod, pod_failed), None, "SEA", "USD",
                            None, MSC_CONTAINERS.get(size, size), "N", "STD", None,
                            blank(row[commodity]), None, None, None, None, None, None, None,
                            blank(dates[0]), blank(dates[1])])
                        out.cubic_sheet.append([
                            blank(row[rate]), out.marked(out.cubic_sheet, pol, pol_failed),
                            out.marked(out.cubic_sheet, pod, pod_failed), blank(dates[0]),
                            blank(dates[1])])
    out.save_as(path[:-5] + "_Filled.xlsx", path[:-5] + "_Cubicval.xlsx")


if __name__ == "__main__":
    {"hyundai": hyundai, "hapag": hapag, "hsud": hsud, "oocl": oocl,
     "msc": msc}[sys.argv[1]](sys.argv[2])
