#!/usr/bin/env python3
"""Writes the .xls fuzzer's seed files beside this script: tiny workbooks
that reach each reader path (FAT and mini-stream compound files, the SST
across CONTINUE records, every cell record, BIFF5 codepage text, bare BIFF4
and BIFF2 streams). Run: python3 make_seeds.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rec(rid, data=b""):
    return struct.pack("<HH", rid, len(data)) + data


def cell(row, col):
    return struct.pack("<HHH", row, col, 15)


def ustr(text, short=False):
    raw = text.encode("latin-1")
    return (struct.pack("<B", len(raw)) if short else struct.pack("<H", len(raw))) + b"\0" + raw


def bof(substream, version=0x0600):
    return rec(0x0809, struct.pack("<HHIII", version, substream, 0, 0, 0))


EOF_REC = rec(0x000A)


def workbook_stream(globals_, sheets, version=0x0600):
    def name_bytes(name):
        if version == 0x0600:
            return ustr(name, short=True)
        return struct.pack("<B", len(name)) + name
    head = bof(0x0005, version) + globals_
    offset = len(head) + sum(4 + 6 + len(name_bytes(n)) for n, _ in sheets) + 4
    body = b""
    for name, records in sheets:
        head += rec(0x0085, struct.pack("<IBB", offset, 0, 0) + name_bytes(name))
        sub = bof(0x0010, version) + records + EOF_REC
        offset += len(sub)
        body += sub
    return head + EOF_REC + body


def entry(name, etype, child, start, size):
    raw = name.encode("utf-16-le")
    e = bytearray(128)
    e[0:len(raw)] = raw
    struct.pack_into("<HBBIII", e, 64, len(raw) + 2, etype, 1, 0xFFFFFFFF, 0xFFFFFFFF, child)
    struct.pack_into("<II", e, 116, start, size)
    return bytes(e)


def compound_file(stream, name="Workbook"):
    end = 0xFFFFFFFE
    mini = len(stream) < 4096
    sectors = (len(stream) + 511) // 512
    header = bytearray(512)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIIII", header, 0x2C, 1, 1, 0, 4096, 2, 1, end, 0)
    struct.pack_into("<109I", header, 0x4C, 0, *([0xFFFFFFFF] * 108))
    fat = [0xFFFFFFFD, end, end] + [end if i + 1 == sectors else 3 + i + 1 for i in range(sectors)]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    mini_sectors = (len(stream) + 63) // 64 if mini else 0
    minifat = [end if i + 1 == mini_sectors else i + 1 for i in range(mini_sectors)]
    minifat += [0xFFFFFFFF] * (128 - len(minifat))
    directory = entry("Root Entry", 5, 1, 3 if mini else end, mini_sectors * 64 if mini else 0)
    directory += entry(name, 2, 0xFFFFFFFF, 0 if mini else 3, len(stream))
    directory += b"\0" * (512 - len(directory))
    data = stream + b"\0" * (sectors * 512 - len(stream))
    return bytes(header) + struct.pack("<128I", *fat) + directory + struct.pack("<128I", *minifat) + data


def formula(row, col, result):
    return rec(0x0006, cell(row, col) + result + struct.pack("<HIH", 0, 0, 0))


def special(kind, value):
    return struct.pack("<BBBBBBH", kind, 0, value, 0, 0, 0, 0xFFFF)


SST = (rec(0x00FC, struct.pack("<II", 3, 3) + struct.pack("<HB", 7, 0) + b"Hel")
       + rec(0x003C, b"\x01" + "lo\u00e9\u4e2d".encode("utf-16-le")
             + struct.pack("<HBHI", 2, 0x0C, 1, 2) + b"ab" + b"rrrr" + b"pp")
       + rec(0x003C, ustr("last")))
CELLS = (rec(0x0203, cell(0, 0) + struct.pack("<d", 1.5))
         + rec(0x027E, cell(0, 1) + struct.pack("<I", (123 << 2) | 3))
         + rec(0x00BD, struct.pack("<HHHIHIH", 1, 0, 15, (7 << 2) | 2, 15, 0x3FF00000, 1))
         + rec(0x00FD, cell(2, 0) + struct.pack("<I", 1))
         + rec(0x0204, cell(2, 1) + ustr("label"))
         + rec(0x0205, cell(3, 0) + b"\x01\x00") + rec(0x0205, cell(3, 1) + b"\x07\x01")
         + formula(4, 0, struct.pack("<d", 2.25)) + formula(4, 1, special(0, 0))
         + rec(0x0207, struct.pack("<HB", 4, 0) + b"ab") + rec(0x003C, b"\x01" + "cd".encode("utf-16-le"))
         + formula(4, 2, special(1, 1)) + formula(4, 3, special(2, 0x2A)) + formula(4, 4, special(3, 0))
         + rec(0x0201, cell(9, 9)) + rec(0x00E5, struct.pack("<HHHHH", 1, 5, 6, 0, 2)))
BIFF8 = workbook_stream(rec(0x0042, struct.pack("<H", 1200)) + rec(0x0022, struct.pack("<H", 1)) + SST,
                        [("Cells", CELLS), ("Empty", b"")])

CYRILLIC = "Привет".encode("cp1251")
BIFF5 = workbook_stream(rec(0x0042, struct.pack("<H", 1251)),
                        [(CYRILLIC, rec(0x0204, cell(0, 0) + struct.pack("<H", len(CYRILLIC)) + CYRILLIC)
                          + rec(0x0203, cell(1, 1) + struct.pack("<d", 3.0)))], version=0x0500)

BIFF4 = (rec(0x0409, struct.pack("<HHH", 0, 0x0010, 0)) + rec(0x0042, struct.pack("<H", 1252))
         + rec(0x0204, cell(0, 0) + struct.pack("<H", 4) + b"caf\xe9")
         + rec(0x0406, cell(1, 0) + struct.pack("<d", 4.0) + struct.pack("<HIH", 0, 0, 0)) + EOF_REC)
BIFF2 = (rec(0x0009, struct.pack("<HH", 2, 0x0010))
         + rec(0x0004, struct.pack("<HH", 0, 0) + b"\0\0\0" + b"\x03abc")
         + rec(0x0003, struct.pack("<HH", 0, 1) + b"\0\0\0" + struct.pack("<d", 5.0))
         + rec(0x0002, struct.pack("<HH", 1, 0) + b"\0\0\0" + struct.pack("<H", 7))
         + rec(0x0006, struct.pack("<HH", 1, 1) + b"\0\0\0" + special(0, 0) + b"\0\0\0")
         + rec(0x0007, b"\x02xy") + EOF_REC)

SEEDS = {
    "biff8_fat.xls": compound_file(BIFF8 + b"\0" * (4096 - len(BIFF8) if len(BIFF8) < 4096 else 0)),
    "biff8_mini.xls": compound_file(BIFF8),
    "biff5_cp1251.xls": compound_file(BIFF5, "Book"),
    "biff4_bare.xls": BIFF4,
    "biff2_bare.xls": BIFF2,
}
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)
