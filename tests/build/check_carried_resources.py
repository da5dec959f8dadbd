#!/usr/bin/env python3
"""check_carried_resources.py EXE RC: every RCDATA entry of the generated
resource script RC is in EXE under its name, language 0, with the bytes of the
file it names; the base package ("MSI") and at least one language pack are
among them."""

import re
import struct
import sys

RT_RCDATA = 10


def sections(pe, nt):
    count = struct.unpack_from("<H", pe, nt + 6)[0]
    optional_size = struct.unpack_from("<H", pe, nt + 20)[0]
    table = nt + 24 + optional_size
    for i in range(count):
        size, rva, raw_size, raw = struct.unpack_from("<IIII", pe, table + 40 * i + 8)
        yield rva, max(size, raw_size), raw


def rcdata(path):
    """{name: (language, bytes)} of the named RCDATA resources."""
    with open(path, "rb") as f:
        pe = f.read()
    nt = struct.unpack_from("<I", pe, 0x3C)[0]
    assert pe[nt:nt + 4] == b"PE\0\0", "not a PE file"
    magic = struct.unpack_from("<H", pe, nt + 24)[0]
    directories = nt + 24 + (96 if magic == 0x10B else 112)
    rsrc_rva = struct.unpack_from("<I", pe, directories + 8 * 2)[0]
    spans = list(sections(pe, nt))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA %#x outside every section" % rva)

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", pe, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", pe, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", pe, at)[0]
                name = pe[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    found = {}
    for kind, types in entries(0):
        if kind != RT_RCDATA:
            continue
        for name, languages in entries(types & 0x7FFFFFFF):
            if not isinstance(name, str):
                continue
            for language, data in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", pe, base + data)
                found[name] = (language, pe[offset(rva):offset(rva) + size])
    return found


def main(exe, rc):
    with open(rc, encoding="utf-8") as f:
        wanted = re.findall(r'^(\w+) RCDATA "([^"]+)"$', f.read(), re.M)
    carried = rcdata(exe)
    failures = []
    names = [name for name, _ in wanted]
    if "MSI" not in names or not any(n.startswith("OBLANGPACK_") for n in names):
        failures.append("the resource script lacks the base package or every language pack")
    for name, path in wanted:
        with open(path, "rb") as f:
            content = f.read()
        if name not in carried:
            failures.append("%s: not in the executable" % name)
        elif carried[name] != (0, content):
            failures.append("%s: language %d, %d bytes; %s has %d" % (
                name, carried[name][0], len(carried[name][1]), path, len(content)))
    for failure in failures:
        print(failure)
    print("%d resources checked" % len(wanted))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
