#!/usr/bin/env python3
"""check_manifest.py [--flags] EXE...: each EXE carries one application
manifest (RT_MANIFEST 1) that runs it as invoked, depends on the common
controls 6, names every Windows from Vista to 10/11 and declares no DPI
awareness, written so that XP SP2 parses it: no element declares more than
one namespace, and trustInfo declares its own. With --flags, the header also
marks the image relocatable, no-execute compatible and terminal-server aware.
Prints every fault found and exits 1 when there is one."""

import os
import struct
import sys
import xml.parsers.expat

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "resources"))
from pe_resources import PeError, read_resources  # noqa: E402

RT_MANIFEST = 24
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
                   "version": "6.0.0.0", "processorArchitecture": "x86",
                   "publicKeyToken": "6595b64144ccf1df", "language": "*"}
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10/11",
}
DLL_CHARACTERISTICS = {0x0040: "DYNAMIC_BASE", 0x0100: "NX_COMPAT",
                       0x8000: "TERMINAL_SERVER_AWARE"}


def elements(text):
    """[(path, raw attributes)] of every element, in document order, without
    namespace processing: xmlns declarations stay attributes."""
    found, stack = [], []
    parser = xml.parsers.expat.ParserCreate()

    def start(name, attributes):
        stack.append(name)
        found.append(("/".join(stack), attributes))

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda name: stack.pop()
    parser.Parse(text, True)
    return found


def manifest_faults(text):
    try:
        tree = elements(text)
    except xml.parsers.expat.ExpatError as e:
        return ["not well-formed XML: %s" % e]
    faults = []
    for path, attributes in tree:
        declared = sorted(a for a in attributes if a == "xmlns" or a.startswith("xmlns:"))
        if len(declared) > 1:
            faults.append("%s declares %d namespaces (%s): XP SP2 restarts while parsing it"
                          % (path, len(declared), ", ".join(declared)))
        if ":" in path.rsplit("/", 1)[-1]:
            faults.append("%s has a namespace prefix" % path)
        if "dpiaware" in path.lower() or "dpiawareness" in path.lower():
            faults.append("%s declares DPI awareness" % path)
    by_path = {}
    for path, attributes in tree:
        by_path.setdefault(path, []).append(attributes)

    def one(path):
        found = by_path.get(path, [])
        if len(found) != 1:
            faults.append("%d elements %s, expected one" % (len(found), path))
            return {}
        return found[0]

    def expect(path, name, value):
        actual = one(path).get(name) if path in by_path else None
        if actual != value:
            faults.append("%s %s is %r, expected %r" % (path, name, actual, value))

    expect("assembly", "xmlns", ASM_V1)
    expect("assembly", "manifestVersion", "1.0")
    # Without its own namespace XP refuses to start the program.
    expect("assembly/trustInfo", "xmlns", ASM_V3)
    level = "assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel"
    expect(level, "level", "asInvoker")
    expect(level, "uiAccess", "false")
    dependency = one("assembly/dependency/dependentAssembly/assemblyIdentity")
    if dependency != COMMON_CONTROLS:
        faults.append("the dependency is %r, expected %r" % (dependency, COMMON_CONTROLS))
    expect("assembly/compatibility", "xmlns", COMPATIBILITY)
    ids = [a.get("Id", "").lower()
           for a in by_path.get("assembly/compatibility/application/supportedOS", [])]
    for guid, windows in SUPPORTED_OS.items():
        if guid not in ids:
            faults.append("no supportedOS for Windows %s (%s)" % (windows, guid))
    faults += ["unknown supportedOS %s" % guid for guid in ids if guid not in SUPPORTED_OS]
    return faults


def flag_faults(image):
    (nt,) = struct.unpack_from("<I", image, 0x3C)
    (characteristics,) = struct.unpack_from("<H", image, nt + 24 + 70)
    return ["DllCharacteristics 0x%04x lacks %s" % (characteristics, name)
            for bit, name in DLL_CHARACTERISTICS.items() if not characteristics & bit]


def exe_faults(path, flags):
    with open(path, "rb") as f:
        image = f.read()
    try:
        resources = read_resources(image)
    except PeError as e:
        return ["resources unreadable: %s" % e]
    manifests = {key[1:]: data for key, data in resources.items() if key[0] == RT_MANIFEST}
    faults = []
    if [name for name, _ in manifests] != [1]:
        faults.append("RT_MANIFEST resources %s, expected id 1 only" % sorted(manifests))
    for data in manifests.values():
        faults += manifest_faults(data)
    if flags:
        faults += flag_faults(image)
    return faults


def main(args):
    flags = args[:1] == ["--flags"]
    exes = args[1:] if flags else args
    if not exes:
        print(__doc__)
        return 2
    status = 0
    for exe in exes:
        faults = exe_faults(exe, flags)
        for fault in faults:
            print("%s: %s" % (os.path.basename(exe), fault))
        if not faults:
            print("%s: manifest%s as expected" % (os.path.basename(exe),
                                                  " and flags" if flags else ""))
        status |= bool(faults)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
