#!/usr/bin/python3
"""Prints what a Windows shortcut (.lnk, the Shell Link format) starts:
target=, working_dir=, arguments=, icon=, one a line."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = 0x10, 0x20, 0x40, 0x80

data = open(sys.argv[1], "rb").read()
if len(data) < 76 or struct.unpack_from("<I", data, 0)[0] != 76:
    sys.exit("not a shell link: " + sys.argv[1])
flags = struct.unpack_from("<I", data, 20)[0]
at = 76
if flags & HAS_ID_LIST:
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & HAS_LINK_INFO:
    info = at
    size, header = struct.unpack_from("<II", data, at)[:2]
    local_base = struct.unpack_from("<I", data, at + 16)[0]
    if local_base:
        end = data.index(b"\0", info + local_base)
        print("target=" + data[info + local_base:end].decode("latin-1"))
    at += size
for flag, name in [(HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                   (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                   (HAS_ICON, "icon")]:
    if flags & flag:
        count = struct.unpack_from("<H", data, at)[0]
        at += 2
        if flags & IS_UNICODE:
            text = data[at:at + 2 * count].decode("utf-16-le")
            at += 2 * count
        else:
            text = data[at:at + count].decode("latin-1")
            at += count
        print(name + "=" + text.rstrip("\0"))
