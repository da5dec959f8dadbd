"""Compares the outputs of two builds, behind scripts/check-reproducible.

    check_reproducible.py FIRST_BUILD SECOND_BUILD FILE...

Each FILE (relative to the build folders) must be byte-identical in both.
For a PE image that differs it says where: the header fields, the sections,
the resources (by type and name) and the certificate table.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "resources"))
import pe_resources  # noqa: E402

RESOURCE_TYPES = {2: "BITMAP", 3: "ICON", 4: "MENU", 5: "DIALOG", 6: "STRING", 10: "RCDATA",
                  14: "GROUP_ICON", 16: "VERSION", 24: "MANIFEST"}


def regions(image):
    """(start, end, name) of the parts of a PE image worth naming."""
    (pe,) = struct.unpack_from("<I", image, 0x3C)
    if image[:2] != b"MZ" or image[pe:pe + 4] != b"PE\0\0":
        raise pe_resources.PeError("not a PE image")
    count, optional_size = struct.unpack_from("<2xH12xH2x", image, pe + 4)
    optional = pe + 24
    found = [(pe + 8, pe + 12, "TimeDateStamp"), (optional + 64, optional + 68, "CheckSum")]
    (cert_offset, cert_size) = struct.unpack_from("<II", image, optional + 96 + 4 * 8)
    if cert_size:
        found.append((cert_offset, cert_offset + cert_size, "certificate table"))
    table = optional + optional_size
    found.append((0, table + 40 * count, "other headers"))
    for i in range(count):
        name, raw_size, raw_ptr = struct.unpack_from("<8s8xI I", image, table + 40 * i)
        found.append((raw_ptr, raw_ptr + raw_size, name.rstrip(b"\0").decode("ascii", "replace")))
    return found


def resource_name(key):
    kind, name, language = key
    return "%s %s (language %d)" % (RESOURCE_TYPES.get(kind, kind), name, language)


def explain(first, second):
    """Lines that say where two images of the same size differ."""
    differing = [i for i, (a, b) in enumerate(zip(first, second)) if a != b]
    lines = ["%d bytes differ" % len(differing)]
    try:
        parts = regions(first)
    except (pe_resources.PeError, struct.error) as error:
        return lines + ["  (not read as a PE image: %s)" % error]
    counts = {}
    for offset in differing:
        name = next((n for start, end, n in parts if start <= offset < end), "after the sections")
        counts[name] = counts.get(name, 0) + 1
    lines += ["  %s: %d bytes" % (name, count) for name, count in sorted(counts.items())]
    try:
        ours, theirs = pe_resources.read_resources(first), pe_resources.read_resources(second)
    except pe_resources.PeError as error:
        return lines + ["  (resources not read: %s)" % error]
    for key in sorted(set(ours) | set(theirs), key=str):
        a, b = ours.get(key), theirs.get(key)
        if a is None or b is None:
            lines.append("  resource %s only in one build" % resource_name(key))
        elif a != b:
            bytes_apart = sum(x != y for x, y in zip(a, b)) + abs(len(a) - len(b))
            lines.append("  resource %s: %d bytes" % (resource_name(key), bytes_apart))
    return lines


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    first_dir, second_dir, names = argv[1], argv[2], argv[3:]
    same = True
    for name in names:
        with open(os.path.join(first_dir, name), "rb") as f:
            first = f.read()
        with open(os.path.join(second_dir, name), "rb") as f:
            second = f.read()
        if first == second:
            print("same   %s (%d bytes)" % (name, len(first)))
            continue
        same = False
        if len(first) != len(second):
            print("DIFFER %s: %d bytes against %d" % (name, len(first), len(second)))
            continue
        lines = explain(first, second)
        print("DIFFER %s: %s" % (name, lines[0]))
        for line in lines[1:]:
            print(line)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
