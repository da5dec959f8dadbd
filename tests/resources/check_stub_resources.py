#!/usr/bin/env python3
"""Checks that the built stub carries its dialogs, pictures, icons and
strings as the dialog code and the operating-system check expect them.

    check_stub_resources.py OmbrixSetup.exe ui/stub_ui.rc

The strings are compared with the resource script itself, which shows
whether the resource compiler read its UTF-8 text correctly.
"""

import os
import re
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pe_resources import read_resources  # noqa: E402

RT_BITMAP, RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON = 2, 3, 5, 6, 14

WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU = 0x80000000, 0x10000000, 0x00C00000, 0x00080000
WS_VSCROLL, WS_TABSTOP = 0x00200000, 0x00010000
DS_3DLOOK, DS_SETFONT, DS_MODALFRAME, DS_CENTER = 0x4, 0x40, 0x80, 0x800
SS_LEFT, SS_RIGHT, SS_OWNERDRAW, SS_BITMAP = 0x0, 0x2, 0xD, 0xE
SS_REALSIZECONTROL, SS_CENTERIMAGE = 0x40, 0x200
BS_AUTOCHECKBOX, BS_DEFPUSHBUTTON, BS_PUSHBUTTON = 0x3, 0x1, 0x0
CBS_DROPDOWNLIST, PBS_MARQUEE = 0x3, 0x8

DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT


def static(kind, *extra):
    return ("Static", 0x1F, kind, extra)


def button(kind):
    return ("Button", 0xF, kind, ())


# id, (class, type mask, type, other style bits), x, y, cx, cy, visible, image
DIALOGS = {
    101: ((333, 223), DIALOG_STYLE, [
        (1010, static(SS_BITMAP, SS_REALSIZECONTROL), (0, 0, 333, 192), True, 202),
        (1, button(BS_DEFPUSHBUTTON), (275, 200, 50, 15), True, None),
        (1003, ("ComboBoxEx32", 0x3, CBS_DROPDOWNLIST, (WS_VSCROLL,)), (225, 9, 100, 102), True,
         None),
        (1004, button(BS_AUTOCHECKBOX), (10, 200, 260, 15), True, None),
        (1005, static(SS_LEFT), (135, 35, 164, 40), True, None),
        (1006, static(SS_LEFT), (135, 80, 190, 40), True, None),
        (1007, static(SS_LEFT), (135, 10, 164, 40), True, None),
        (1008, static(SS_LEFT), (135, 55, 190, 40), True, None),
        (1009, static(SS_RIGHT, SS_CENTERIMAGE), (125, 10, 95, 12), True, None),
        (1012, static(SS_OWNERDRAW), (135, 140, 190, 45), False, None),
        (1013, static(SS_BITMAP), (5, 5, 16, 16), False, 222),
        (1014, static(SS_LEFT), (30, 5, 155, 20), False, None),
    ]),
    2001: ((246, 103), DIALOG_STYLE, [
        (1010, static(SS_BITMAP, SS_REALSIZECONTROL), (0, 0, 246, 80), True, 2005),
        (4, button(BS_DEFPUSHBUTTON), (126, 84, 55, 15), True, None),
        (2, button(BS_PUSHBUTTON), (186, 84, 55, 15), True, None),
        (2003, static(SS_LEFT), (35, 3, 200, 40), True, None),
        (2004, static(SS_LEFT), (35, 38, 205, 40), True, None),
    ]),
    2006: ((300, 80), DIALOG_STYLE | DS_3DLOOK, [
        (2007, static(SS_LEFT), (11, 7, 288, 25), True, None),
        (1016, ("msctls_progress32", PBS_MARQUEE, PBS_MARQUEE, ()), (13, 38, 275, 10), True, None),
    ]),
}

# id: (width, height, bits per pixel)
BITMAPS = {202: (500, 312, 8), 222: (16, 16, 24), 2005: (370, 130, 8)}
BITMAPS.update({flag: (16, 14, 24) for flag in range(203, 218)})

STRING_LANGUAGES = {0x0004, 0x0009, 0x000A, 0x000C, 0x0010, 0x0013, 0x0406, 0x0407, 0x0411,
                    0x0412, 0x0415, 0x0416, 0x0419}
ENGLISH_STRINGS = {
    104: "System requirements are not met",
    105: "Your Windows version is not supported by this product.\r\n\r\nYou need at least Windows "
         "XP with Service Pack 2 or newer, or Windows Vista, to install this product.",
    106: "You must update your version of Windows XP before you can install this product.\r\n\r\n"
         "Please install Service Pack 2 (or newer) for Windows XP and then restart the "
         "installation of Ombrix Kelvane 2011.\r\n\r\nWould you like to go to the Windows Update "
         "web site now?",
}

CLASS_ORDINALS = {0x80: "Button", 0x81: "Edit", 0x82: "Static", 0x83: "ListBox",
                  0x84: "ScrollBar", 0x85: "ComboBox"}


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += struct.calcsize(fmt)
        return values

    def text(self):
        end = self.at
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        value = self.data[self.at:end].decode("utf-16-le")
        self.at = end + 2
        return value

    def name_or_ordinal(self):
        (first,) = struct.unpack_from("<H", self.data, self.at)
        if first == 0xFFFF:
            self.at += 2
            return self.take("<H")[0]
        if first == 0:
            self.at += 2
            return None
        return self.text()

    def align(self):
        self.at += -self.at % 4


def parse_dialog(data):
    r = Reader(data)
    version, signature, _, _, style, count, x, y, cx, cy = r.take("<HHIIIHhhhh")
    assert (version, signature) == (1, 0xFFFF), "not an extended template"
    menu, window_class, caption = r.name_or_ordinal(), r.name_or_ordinal(), r.text()
    font = None
    if style & DS_SETFONT:
        points, weight, italic, charset = r.take("<HHBB")
        font = (r.text(), points)
    controls = []
    for _ in range(count):
        r.align()
        _, _, cstyle, x, y, w, h, cid = r.take("<IIIhhhhI")
        cls = r.name_or_ordinal()
        title = r.name_or_ordinal()
        (extra,) = r.take("<H")
        r.at += extra
        controls.append(dict(id=cid, style=cstyle, rect=(x, y, w, h),
                             cls=CLASS_ORDINALS.get(cls, cls), title=title))
    return dict(style=style, size=(cx, cy), font=font, menu=menu, window_class=window_class,
                controls=controls)


def bitmap_header(data):
    size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data)
    colours = struct.unpack_from("<I", data, 32)[0] if size >= 36 else 0
    if bits <= 8 and colours == 0:
        colours = 1 << bits
    palette = colours * 4 if bits <= 8 else 0
    stride = (width * bits + 31) // 32 * 4
    return dict(header=size, width=width, height=abs(height), bits=bits, compression=compression,
                needed=size + palette + stride * abs(height))


def rc_unescape(literal):
    out, i = [], 0
    while i < len(literal):
        c = literal[i]
        if c == "\\" and i + 1 < len(literal):
            out.append({"r": "\r", "n": "\n", "t": "\t", "\\": "\\", '"': '"'}[literal[i + 1]])
            i += 2
        elif c == '"' and literal[i + 1:i + 2] == '"':
            out.append('"')
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


# The names the script uses for the language identifiers.
RC_LANGUAGES = {"LANG_NEUTRAL": 0x00, "LANG_CHINESE": 0x04, "LANG_DANISH": 0x06,
                "LANG_GERMAN": 0x07, "LANG_ENGLISH": 0x09, "LANG_SPANISH": 0x0A,
                "LANG_FRENCH": 0x0C, "LANG_ITALIAN": 0x10, "LANG_JAPANESE": 0x11,
                "LANG_KOREAN": 0x12, "LANG_DUTCH": 0x13, "LANG_POLISH": 0x15,
                "LANG_PORTUGUESE": 0x16, "LANG_RUSSIAN": 0x19}
RC_SUBLANGUAGES = {"SUBLANG_NEUTRAL": 0, "SUBLANG_DEFAULT": 1, "SUBLANG_GERMAN": 1,
                   "SUBLANG_KOREAN": 1, "SUBLANG_PORTUGUESE_BRAZILIAN": 1}
RC_STRING_IDS = {"IDS_OS_REQUIREMENTS_CAPTION": 104, "IDS_OS_NOT_SUPPORTED": 105,
                 "IDS_OS_SERVICE_PACK_NEEDED": 106}


def script_strings(rc_text):
    """{language id: {string id: text}} as the resource script writes them."""
    strings, language = {}, None
    for line in rc_text.splitlines():
        m = re.match(r"\s*LANGUAGE\s+(\w+)\s*,\s*(\w+)", line)
        if m:
            language = RC_LANGUAGES[m.group(1)] | (RC_SUBLANGUAGES[m.group(2)] << 10)
            continue
        m = re.match(r'\s*(IDS_\w+)\s+"((?:[^"\\]|\\.|"")*)"\s*$', line)
        if m:
            strings.setdefault(language, {})[RC_STRING_IDS[m.group(1)]] = rc_unescape(m.group(2))
    return strings


def built_strings(resources):
    """{language id: {string id: text}} of the non-empty strings in the image."""
    strings = {}
    for (rtype, block, language), data in resources.items():
        if rtype != RT_STRING:
            continue
        at = 0
        for i in range(16):
            (length,) = struct.unpack_from("<H", data, at)
            text = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            at += 2 + 2 * length
            if length:
                strings.setdefault(language, {})[(block - 1) * 16 + i] = text
    return strings


class StubResourcesTest(unittest.TestCase):
    resources = {}
    rc_text = ""

    def only(self, rtype, name):
        found = {k[2]: v for k, v in self.resources.items() if k[:2] == (rtype, name)}
        self.assertEqual(len(found), 1, "resource %r of type %d: languages %r" %
                         (name, rtype, sorted(found)))
        return next(iter(found.values()))

    # The three dialog templates: size, styles, font and every control with its
    # id, class, kind, position and initial visibility, in template order.
    def test_dialog_templates(self):
        for dialog_id, (size, style, controls) in DIALOGS.items():
            with self.subTest(dialog=dialog_id):
                d = parse_dialog(self.only(RT_DIALOG, dialog_id))
                self.assertEqual(d["size"], size)
                self.assertEqual(d["style"] & ~WS_VISIBLE, style)
                self.assertEqual(d["font"], ("MS Shell Dlg", 8))
                self.assertIsNone(d["menu"])
                self.assertIsNone(d["window_class"])
                self.assertEqual([c["id"] for c in d["controls"]], [c[0] for c in controls])
                for (cid, (cls, mask, kind, bits), rect, visible, image), c in zip(
                        controls, d["controls"]):
                    where = "dialog %d control %d" % (dialog_id, cid)
                    # Window class names are compared without regard to case.
                    self.assertEqual(str(c["cls"]).lower(), cls.lower(), where)
                    self.assertEqual(c["style"] & mask, kind, where)
                    for bit in bits:
                        self.assertTrue(c["style"] & bit, where)
                    self.assertEqual(c["rect"], rect, where)
                    self.assertEqual(bool(c["style"] & WS_VISIBLE), visible, where)
                    if image is not None:
                        self.assertEqual(c["title"], image, where)

    # Every bitmap at its size and colour depth, with all its pixel rows.
    def test_bitmaps(self):
        for bitmap_id, (width, height, bits) in BITMAPS.items():
            with self.subTest(bitmap=bitmap_id):
                data = self.only(RT_BITMAP, bitmap_id)
                h = bitmap_header(data)
                self.assertEqual((h["width"], h["height"], h["bits"], h["compression"]),
                                 (width, height, bits, 0))
                self.assertGreaterEqual(len(data), h["needed"])

    # The two named icons, each with a 32 x 32 and a 16 x 16 image that exists.
    def test_icons(self):
        for name in ("1", "MAINICON"):
            with self.subTest(icon=name):
                group = self.only(RT_GROUP_ICON, name)
                reserved, kind, count = struct.unpack_from("<HHH", group)
                self.assertEqual((reserved, kind), (0, 1))
                sizes = set()
                for i in range(count):
                    w, h, _, _, _, bits, length, image_id = struct.unpack_from(
                        "<BBBBHHIH", group, 6 + 14 * i)
                    image = self.only(RT_ICON, image_id)
                    self.assertEqual(len(image), length)
                    header = bitmap_header(image)
                    self.assertEqual((header["width"], header["height"]), (w, 2 * h))
                    sizes.add((w, h))
                self.assertEqual(sizes, {(32, 32), (16, 16)})

    # The operating-system strings in exactly the thirteen variants, English
    # word for word, every variant as the script wrote it.
    def test_strings(self):
        built = built_strings(self.resources)
        written = script_strings(self.rc_text)
        self.assertEqual(set(built), STRING_LANGUAGES)
        self.assertEqual(set(written), STRING_LANGUAGES)
        self.assertEqual(built[0x0009], ENGLISH_STRINGS)
        for language in sorted(STRING_LANGUAGES):
            with self.subTest(language="0x%04X" % language):
                self.assertEqual(set(built[language]), {104, 105, 106})
                self.assertEqual(built[language], written[language])
                for text in built[language].values():
                    self.assertNotIn("\ufffd", text)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_stub_resources.py EXE RC")
    with open(sys.argv[1], "rb") as f:
        StubResourcesTest.resources = read_resources(f.read())
    with open(sys.argv[2], encoding="utf-8") as f:
        StubResourcesTest.rc_text = f.read()
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
