"""Makes a package's summary depend on its contents only.

    msi_summary.py PACKAGE EPOCH

wixl takes the summary's "Created" and "Last saved" times from the clock and
its package code from a random number. This sets both times to EPOCH
(seconds since 1970, UTC) and the package code to a name-based UUID of the
package's bytes, in place: the summary stream keeps its size, so nothing
else in the file moves.
"""

import hashlib
import struct
import sys
import uuid

SIGNATURE = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
END_OF_CHAIN = 0xFFFFFFFE
MAX_SECTOR = 0xFFFFFFFA
SUMMARY_NAME = "\x05SummaryInformation"
PID_REVISION = 9
PID_CREATED = 12
PID_LAST_SAVED = 13
VT_LPSTR = 30
VT_FILETIME = 64
FILETIME_EPOCH_OFFSET = 11644473600
# Package codes of this project's packages are UUIDs of their SHA-256 under this name space.
PACKAGE_CODE_NAMESPACE = uuid.UUID("9b6f3c1e-5a2d-4e87-b0c4-2f1d8e6a7c53")
BLANK_CODE = b"{00000000-0000-0000-0000-000000000000}"


class PackageError(Exception):
    pass


class CompoundFile:
    """The sectors of an OLE compound file, enough to find one stream's bytes."""

    def __init__(self, data):
        if len(data) < 512 or data[:8] != SIGNATURE:
            raise PackageError("not a Windows Installer package (no compound-file header)")
        self.data = data
        self.shift = struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_shift = struct.unpack_from("<H", data, 0x20)[0]
        if self.shift not in (9, 12) or self.mini_shift != 6:
            raise PackageError("unexpected sector sizes in the compound-file header")
        (self.first_directory, _, self.mini_cutoff, first_mini_fat, _, first_difat,
         difat_count) = struct.unpack_from("<7I", data, 0x30)
        self.fat = self._read_fat(first_difat, difat_count)
        root = self._entries()[0]
        self.mini_stream = self._chain_offsets(root[1], self.fat, self.shift, self._sector)
        self.mini_fat = [value for offset in self._chain_offsets(first_mini_fat, self.fat,
                                                                 self.shift, self._sector)
                         for value in self._sector_words(offset)]

    def _sector(self, number):
        offset = (number + 1) << self.shift
        if number > MAX_SECTOR or offset + (1 << self.shift) > len(self.data):
            raise PackageError("sector %d lies outside the file" % number)
        return offset

    def _sector_words(self, offset):
        return struct.unpack_from("<%dI" % (1 << (self.shift - 2)), self.data, offset)

    def _read_fat(self, first_difat, difat_count):
        listed = list(struct.unpack_from("<109I", self.data, 0x4C))
        sector = first_difat
        for _ in range(difat_count):
            words = self._sector_words(self._sector(sector))
            listed += words[:-1]
            sector = words[-1]
        return [value for number in listed if number <= MAX_SECTOR
                for value in self._sector_words(self._sector(number))]

    def _chain_offsets(self, start, table, shift, locate):
        """File offsets of each sector of the chain that begins at start."""
        offsets = []
        number = start
        while number != END_OF_CHAIN:
            if number >= len(table) or len(offsets) > len(table):
                raise PackageError("a sector chain is broken")
            offsets.append(locate(number))
            number = table[number]
        return offsets

    def _mini_sector(self, number):
        position = number << self.mini_shift
        sector = position >> self.shift
        if sector >= len(self.mini_stream):
            raise PackageError("mini sector %d lies outside the mini stream" % number)
        return self.mini_stream[sector] + (position & ((1 << self.shift) - 1))

    def _entries(self):
        entries = []
        for offset in self._chain_offsets(self.first_directory, self.fat, self.shift,
                                          self._sector):
            for at in range(offset, offset + (1 << self.shift), 128):
                length = struct.unpack_from("<H", self.data, at + 0x40)[0]
                name = self.data[at:at + max(0, min(length, 64) - 2)].decode("utf-16-le", "replace")
                start, size = struct.unpack_from("<IQ", self.data, at + 0x74)
                if self.shift == 9:
                    size &= 0xFFFFFFFF
                entries.append((name, start, size))
        return entries

    def stream_spans(self, name):
        """(file offset, length) pieces that together hold the named stream."""
        for entry_name, start, size in self._entries()[1:]:
            if entry_name != name:
                continue
            if size < self.mini_cutoff:
                offsets = self._chain_offsets(start, self.mini_fat, self.mini_shift,
                                              self._mini_sector)
                piece = 1 << self.mini_shift
            else:
                offsets = self._chain_offsets(start, self.fat, self.shift, self._sector)
                piece = 1 << self.shift
            if len(offsets) * piece < size:
                raise PackageError("stream %r is shorter than its entry says" % name)
            spans = []
            for offset in offsets:
                length = min(piece, size - len(spans) * piece)
                spans.append((offset, length))
                if len(spans) * piece >= size:
                    break
            return spans
        raise PackageError("the package has no summary information")


def property_offsets(stream):
    """Offsets in the summary stream of each property's value, by id, with its type."""
    if len(stream) < 48 or stream[:2] != b"\xfe\xff":
        raise PackageError("the summary information is not a property set")
    section = struct.unpack_from("<I", stream, 44)[0]
    if section + 8 > len(stream):
        raise PackageError("the summary's section lies outside its stream")
    size, count = struct.unpack_from("<II", stream, section)
    if section + 8 + 8 * count > len(stream) or section + size > len(stream):
        raise PackageError("the summary's property list runs past its stream")
    found = {}
    for index in range(count):
        pid, offset = struct.unpack_from("<II", stream, section + 8 + 8 * index)
        at = section + offset
        if at + 8 > len(stream):
            raise PackageError("property %d lies outside the summary" % pid)
        found[pid] = (struct.unpack_from("<I", stream, at)[0], at + 4)
    return found


def normalise(data, epoch):
    """The package's bytes with the summary's times and package code set."""
    data = bytearray(data)
    spans = CompoundFile(bytes(data)).stream_spans(SUMMARY_NAME)
    stream = bytearray(b"".join(bytes(data[offset:offset + length]) for offset, length in spans))
    properties = property_offsets(stream)
    filetime = (epoch + FILETIME_EPOCH_OFFSET) * 10**7
    for pid in (PID_CREATED, PID_LAST_SAVED):
        kind, at = properties.get(pid, (None, 0))
        if kind != VT_FILETIME:
            raise PackageError("the summary has no time under property %d" % pid)
        struct.pack_into("<Q", stream, at, filetime)
    kind, at = properties.get(PID_REVISION, (None, 0))
    length = struct.unpack_from("<I", stream, at)[0] if kind == VT_LPSTR else 0
    if length != len(BLANK_CODE) + 1 or at + 4 + length > len(stream):
        raise PackageError("the summary's package code is not a braced GUID")

    def write(code):
        stream[at + 4:at + 4 + len(code)] = code
        position = 0
        for offset, piece in spans:
            data[offset:offset + piece] = stream[position:position + piece]
            position += piece

    write(BLANK_CODE)
    code = uuid.uuid5(PACKAGE_CODE_NAMESPACE, hashlib.sha256(data).hexdigest())
    write(("{%s}" % str(code).upper()).encode("ascii"))
    return bytes(data)


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit():
        sys.stderr.write("usage: msi_summary.py PACKAGE EPOCH\n")
        return 2
    path, epoch = argv[1], int(argv[2])
    try:
        with open(path, "rb") as f:
            data = normalise(f.read(), epoch)
    except (OSError, PackageError) as error:
        sys.stderr.write("msi_summary.py: %s: %s\n" % (path, error))
        return 1
    with open(path, "r+b") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
