"""Reads the resource tree of a PE image (32- or 64-bit) with the standard
library only.

    resources = read_resources(open("x.exe", "rb").read())
    data = resources[(2, 202, 0)]        # RT_BITMAP 202, language neutral

Keys are (type, name, language); type and name are numbers or upper-case
strings, as the resource directory holds them. Malformed images raise
PeError with the place where reading stopped.
"""

import struct


class PeError(ValueError):
    pass


def _unpack(fmt, data, offset, what):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise PeError("%s at 0x%x lies outside the file (%d bytes)" % (what, offset, len(data)))
    return struct.unpack_from(fmt, data, offset)


def _sections(image):
    (pe_offset,) = _unpack("<I", image, 0x3C, "PE header offset")
    if image[:2] != b"MZ" or image[pe_offset:pe_offset + 4] != b"PE\0\0":
        raise PeError("not a PE image")
    count, optional_size = _unpack("<2xH12xH2x", image, pe_offset + 4, "COFF header")
    optional = pe_offset + 24
    (magic,) = _unpack("<H", image, optional, "optional header")
    directories = {0x10B: 96, 0x20B: 112}.get(magic)
    if directories is None:
        raise PeError("unknown optional header magic 0x%x" % magic)
    resource_rva, resource_size = _unpack("<II", image, optional + directories + 2 * 8,
                                          "resource directory entry")
    sections = []
    table = optional + optional_size
    for i in range(count):
        vsize, vaddr, raw_size, raw_ptr = _unpack("<8xIIII", image, table + 40 * i, "section")
        sections.append((vaddr, max(vsize, raw_size), raw_ptr, raw_size))
    return sections, resource_rva, resource_size


def read_resources(image):
    sections, root_rva, root_size = _sections(image)
    if root_rva == 0 or root_size == 0:
        return {}

    def offset_of(rva, size):
        for vaddr, vsize, raw_ptr, raw_size in sections:
            if vaddr <= rva and rva + size <= vaddr + min(vsize, raw_size):
                return raw_ptr + rva - vaddr
        raise PeError("RVA 0x%x (+%d) is in no section's file data" % (rva, size))

    root = offset_of(root_rva, 16)

    def name_at(field):
        if field & 0x80000000:
            at = root + (field & 0x7FFFFFFF)
            (length,) = _unpack("<H", image, at, "resource name")
            raw = image[at + 2:at + 2 + 2 * length]
            if len(raw) != 2 * length:
                raise PeError("resource name at 0x%x runs past the end" % at)
            return raw.decode("utf-16-le")
        return field

    def directory(at, depth, seen):
        if at in seen or depth > 2:
            raise PeError("resource directory at 0x%x loops or nests too deep" % at)
        named, numbered = _unpack("<12xHH", image, at, "resource directory")
        for i in range(named + numbered):
            name, target = _unpack("<II", image, at + 16 + 8 * i, "resource directory entry")
            key = name_at(name)
            if target & 0x80000000:
                if depth == 2:
                    raise PeError("resource tree deeper than type/name/language")
                for path, data in directory(root + (target & 0x7FFFFFFF), depth + 1,
                                            seen | {at}):
                    yield (key,) + path, data
            else:
                if depth != 2:
                    raise PeError("resource data above the language level at 0x%x" % at)
                rva, size = _unpack("<II", image, root + target, "resource data entry")
                start = offset_of(rva, size)
                yield (key,), image[start:start + size]

    return dict(directory(root, 0, frozenset()))
