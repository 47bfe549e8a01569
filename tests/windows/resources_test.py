#!/usr/bin/env python3
"""What the Windows build puts into its executables, read back with icoutils'
wrestool and binutils' objdump: ratedesk.exe a GUI program and ratedesk.com
a console one, both with the program's icon, the version that --version
prints, the manifest's entries, and no debug sections (those are in the
.debug file beside each).

Usage: resources_test.py OBJDUMP ICON WINE_RUN DESKTOP.exe CONSOLE.com
"""
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

OBJDUMP, ICON, WINE_RUN, DESKTOP, CONSOLE = sys.argv[1:6]
PROGRAMS = {"ratedesk.exe": DESKTOP, "ratedesk.com": CONSOLE}


def resource(program, kind):
    """The resource of type kind (its number): an icon group as an .ico file,
    any other kind as its bytes."""
    raw = [] if kind == 14 else ["--raw"]
    return subprocess.run(["wrestool", "-x", *raw, "-t", str(kind), program], check=True,
                          capture_output=True).stdout


def icon_images(ico):
    """Each image of an .ico file: its directory entry (less the offset) and bytes."""
    _, kind, count = struct.unpack_from("<HHH", ico, 0)
    assert kind == 1, "not an icon"
    images = []
    for i in range(count):
        entry = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        size, offset = entry[6], entry[7]
        images.append((entry[:6], ico[offset:offset + size]))
    return images


def version_nodes(block, offset=0):
    """A VS_VERSIONINFO block as (key, value bytes, children), its parts
    aligned to 4 bytes."""
    length, value_length, kind = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    key_end = offset + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[offset + 6:key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value_end = value_start + value_length * (2 if kind == 1 else 1)
    children = []
    child = (value_end + 3) & ~3
    while child < end:
        children.append(version_nodes(block, child))
        child = (child + struct.unpack_from("<H", block, child)[0] + 3) & ~3
    return key, block[value_start:value_end], children


def version_info(block):
    """The fixed file information's fields and the string table's values."""
    key, fixed, children = version_nodes(block)
    assert key == "VS_VERSION_INFO"
    strings = {}
    for kind, _, tables in children:
        if kind == "StringFileInfo":
            for _, _, entries in tables:
                for name, value, _ in entries:
                    strings[name] = value.decode("utf-16-le").split("\0")[0]
    return struct.unpack("<13I", fixed), strings


class Executables(unittest.TestCase):
    def test_the_desktop_program_has_no_console_and_the_command_line_has(self):
        for name, program, subsystem in [("ratedesk.exe", DESKTOP, "(Windows GUI)"),
                                         ("ratedesk.com", CONSOLE, "(Windows CUI)")]:
            with self.subTest(name):
                headers = subprocess.run([OBJDUMP, "-p", program], check=True, capture_output=True,
                                         text=True).stdout
                line = next(l for l in headers.splitlines() if l.startswith("Subsystem"))
                self.assertIn(subsystem, line)

    def test_each_carries_the_programs_icon(self):
        with open(ICON, "rb") as f:
            expected = icon_images(f.read())
        for name, program in PROGRAMS.items():
            with self.subTest(name):
                self.assertEqual(icon_images(resource(program, 14)), expected)

    def test_each_carries_the_version_that_it_prints(self):
        printed = subprocess.run([WINE_RUN, CONSOLE, "--version"], check=True, capture_output=True,
                                 text=True).stdout.split()[-1]
        numbers = [int(n) for n in printed.split(".")] + [0, 0, 0]
        for name, program in PROGRAMS.items():
            with self.subTest(name):
                fixed, strings = version_info(resource(program, 16))
                self.assertEqual(strings["ProductVersion"], printed)
                self.assertEqual(strings["FileVersion"], printed)
                self.assertEqual(strings["ProductName"], "ratedesk")
                self.assertEqual(strings["OriginalFilename"], name)
                self.assertTrue(strings["FileDescription"])
                # dwFileVersionMS and LS: major.minor, patch.0
                self.assertEqual(fixed[2:4], ((numbers[0] << 16) | numbers[1], numbers[2] << 16))

    def test_each_manifest_declares_what_windows_reads(self):
        ns = {"asm": "urn:schemas-microsoft-com:asm.v1",
              "v3": "urn:schemas-microsoft-com:asm.v3",
              "compat": "urn:schemas-microsoft-com:compatibility.v1",
              "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
              "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
              "ws2019": "http://schemas.microsoft.com/SMI/2019/WindowsSettings"}
        settings = "v3:application/v3:windowsSettings/"
        for name, program in PROGRAMS.items():
            with self.subTest(name):
                manifest = ET.fromstring(resource(program, 24))
                find = lambda path: manifest.find(path, ns)
                self.assertEqual(find(settings + "ws2016:dpiAwareness").text.split(",")[0].strip(),
                                 "PerMonitorV2")
                self.assertEqual(find(settings + "ws2005:dpiAware").text, "true/pm")
                self.assertEqual(find(settings + "ws2016:longPathAware").text, "true")
                self.assertEqual(find(settings + "ws2019:activeCodePage").text, "UTF-8")
                ids = {e.get("Id") for e in
                       manifest.findall("compat:compatibility/compat:application/compat:supportedOS", ns)}
                # Windows 10 and Windows 11 share this one.
                self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", ids)

    def test_each_ships_stripped_with_its_debug_information_beside_it(self):
        for name, program in PROGRAMS.items():
            with self.subTest(name):
                sections = subprocess.run([OBJDUMP, "-h", program], check=True, capture_output=True,
                                          text=True).stdout
                self.assertNotIn(".debug_info", sections)
                self.assertIn(".gnu_debuglink", sections)
                kept = subprocess.run([OBJDUMP, "-h", program + ".debug"], check=True,
                                      capture_output=True, text=True).stdout
                self.assertIn(".debug_info", kept)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[6:], verbosity=2)
