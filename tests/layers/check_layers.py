#!/usr/bin/env python3
"""Holds the source tree to its layers: a folder includes only the folders it
stands on (and what they stand on), Qt only where the windows are, and
system headers only in platform/ folders.

Usage: check_layers.py [SOURCE_ROOT]  (prints one line a problem, exits 1)
"""
import os
import re
import sys

# Each layer and the layers it stands on directly; what those stand on is
# allowed too. A new code folder must be added here, and to the README's Layout.
STANDS_ON = {
    "workbook": [],
    "template": ["workbook"],
    "dialogs": ["template"],
    "output": ["template"],
    "dump": ["workbook"],
    "carriers": ["template", "dialogs"],
    "compare": ["carriers", "output"],
    "changes": ["carriers", "check"],
    "check": ["template", "output"],
    "robot/input": [],
    "robot/feeding": ["robot/input", "dialogs"],
    "routines": ["compare", "changes", "check", "robot/feeding", "dialogs", "output"],
    "app/system": ["workbook"],
    "app/http": ["app/system"],
    "app/joblog": ["app/http"],
    "app/jobs": ["routines", "app/joblog"],
    "app/forms": ["app/system"],
    "app/login": ["app/jobs", "app/forms"],
    "app/gui": ["app/login"],
    "cli": ["app/gui", "dump"],
}

# Only the windows know Qt; the rest is built without it on every platform.
QT_LAYERS = {"app/forms", "app/login", "app/gui"}

# Folders that are not layers: they may use any layer.
NOT_LAYERS = {"tests", "bench", "fuzz", "examples", "docs", "installer", "scripts", "resources",
              "cmake", ".git", ".ci"}

SYSTEM_HEADERS = re.compile(
    r"^(windows|winsock2|ws2tcpip|iphlpapi|shlobj|io|direct|unistd|fcntl|dirent|pthread|ifaddrs"
    r"|dlfcn)\.h$|^(sys|X11|linux|net|netinet|arpa)/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
CODE = (".h", ".hpp", ".cpp", ".cc", ".c")


def reach(layer, seen=None):
    """Every layer `layer` may include, itself among them."""
    seen = set() if seen is None else seen
    if layer not in seen:
        seen.add(layer)
        for below in STANDS_ON[layer]:
            reach(below, seen)
    return seen


def layer_of(path):
    """The layer holding a root-relative path: its longest matching folder."""
    best = None
    for layer in STANDS_ON:
        if (path == layer or path.startswith(layer + "/")) and (best is None or len(layer) > len(best)):
            best = layer
    return best


def code_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root).replace(os.sep, "/")
        if relative == ".":
            subfolders[:] = [s for s in subfolders
                             if s not in NOT_LAYERS and not s.startswith("build")]
        for name in sorted(files):
            if name.endswith(CODE):
                yield name if relative == "." else relative + "/" + name


def problems(root):
    found = []
    for path in sorted(code_files(root)):
        layer = layer_of(path)
        if layer is None:
            found.append(f"{path}: in no layer (add its folder to STANDS_ON in tests/layers/check_layers.py)")
            continue
        allowed = reach(layer)
        in_platform_folder = "/platform/" in "/" + path
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quoted, header = match.group(1) == '"', match.group(2)
                where = f"{path}:{number}"
                if quoted:
                    # Ours are written from the source root; a plain or ./ ../ name is
                    # beside the file.
                    beside = "/" not in header or header.startswith(".")
                    target = os.path.dirname(path) + "/" + header if beside else header
                    target = os.path.normpath(target).replace(os.sep, "/")
                    target_layer = layer_of(target)
                    if target_layer is None:
                        found.append(f"{where}: includes {header}, which is in no layer")
                    elif target_layer not in allowed:
                        below = ", ".join(sorted(allowed - {layer}))
                        found.append(f"{where}: {layer} includes {header} of {target_layer}, but "
                                     + (f"stands only on {below}" if below else "stands on nothing"))
                elif header.startswith("Q") and layer not in QT_LAYERS:
                    found.append(f"{where}: {layer} includes Qt's {header}; only "
                                 f"{', '.join(sorted(QT_LAYERS))} use Qt")
                elif SYSTEM_HEADERS.search(header) and not in_platform_folder:
                    found.append(f"{where}: system header <{header}> outside a platform/ folder")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = problems(os.path.abspath(root))
    for problem in found:
        print(problem)
    print(f"{len(found)} problem(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
