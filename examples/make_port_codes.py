#!/usr/bin/python3
"""Writes port_codes.xlsx, the sample port-code table that ships beside the
program: location codes in column A, port names in column E (upper case, as
the converters look them up). Run with /usr/bin/python3 (python3-openpyxl)."""
import os

from openpyxl import Workbook

PORTS = [
    ("CNSHA", "SHANGHAI, CHINA"),
    ("CNNGB", "NINGBO, CHINA"),
    ("CNYTN", "YANTIAN, CHINA"),
    ("CNTAO", "QINGDAO, CHINA"),
    ("HKHKG", "HONG KONG, HONG KONG"),
    ("KRPUS", "BUSAN, KOREA"),
    ("JPTYO", "TOKYO, JAPAN"),
    ("SGSIN", "SINGAPORE, SINGAPORE"),
    ("VNSGN", "HO CHI MINH CITY, VIETNAM"),
    ("THLCH", "LAEM CHABANG, THAILAND"),
    ("INNSA", "NHAVA SHEVA, INDIA"),
    ("AEJEA", "JEBEL ALI, UNITED ARAB EMIRATES"),
    ("NLRTM", "ROTTERDAM, NETHERLANDS"),
    ("DEHAM", "HAMBURG, GERMANY"),
    ("BEANR", "ANTWERP, BELGIUM"),
    ("GBFXT", "FELIXSTOWE, UNITED KINGDOM"),
    ("USLAX", "LOS ANGELES, CA, UNITED STATES"),
    ("USNYC", "NEW YORK, NY, UNITED STATES"),
    ("BRSSZ", "SANTOS, BRAZIL"),
    ("AUSYD", "SYDNEY, AUSTRALIA"),
]

book = Workbook()
sheet = book.active
sheet.title = "Ports"
sheet.append(["Code", None, None, None, "Name"])
for code, name in PORTS:
    sheet.append([code, None, None, None, name])
book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "port_codes.xlsx"))
