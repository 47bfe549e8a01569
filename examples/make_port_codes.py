#!/usr/bin/python3
"""Writes port_codes.xlsx, the sample port-code table that ships beside the
program: location codes in column A, port names in column E (upper case, as
the converters look them up). Run with /usr/bin/python3 (python3-openpyxl),
in a checkout: the table's shape comes from the fixtures' helper."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "fixtures"))
from fixturelib import port_table  # noqa: E402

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

port_table([("Code", "Name")] + PORTS).save(os.path.join(HERE, "port_codes.xlsx"))
