"""The affiliate tag on the real stub: stamped with ombrix-tag, read at start,
missing (warning and defaults) or malformed (fatal text, exit code 65535).

Message boxes and installer runs are recorded from Wine's relay trace of
user32.MessageBoxW and msi.MsiInstallProductW, which shows every box's owner,
text, caption and flags (even without a display) and every property string."""

import os
import re
import shutil
import struct
import subprocess
import unittest

import prefix_harness as harness

GOOD_TAG = "AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1"
NO_TAG_TEXT = "No AID Config found. Using default values.\r\nGetLastError(): %d\r\nFileName: %s"
MB_ICONERROR = 0x10
MB_ICONWARNING = 0x30
_STRING = r'(?: L"((?:[^"\\]|\\.)*)")?'
_BOX_CALL = re.compile(r"Call user32\.MessageBoxW\(([0-9a-f]+),[0-9a-f]+" + _STRING +
                       r",[0-9a-f]+" + _STRING + r",([0-9a-f]+)\)")
_INSTALL_CALL = re.compile(r"Call msi\.MsiInstallProductW\([0-9a-f]+" + _STRING +
                           r",[0-9a-f]+" + _STRING + r"\)")


def _unescape(text):
    if text is None:
        return None

    def one(match):
        code = match.group(1)
        return {"r": "\r", "n": "\n", "t": "\t"}.get(code, code) if len(code) == 1 \
            else chr(int(code, 16))
    return re.sub(r"\\([0-9a-fA-F]{4}|.)", one, text)


class Traced:
    """A run's exit code, its message boxes as (owner, text, caption or None,
    flags) and its installer runs as (package, property string)."""

    def __init__(self, code, trace):
        self.code = code
        self.boxes = [(int(m.group(1), 16), _unescape(m.group(2)), _unescape(m.group(3)),
                       int(m.group(4), 16)) for m in _BOX_CALL.finditer(trace)]
        self.installs = [(_unescape(m.group(1)), _unescape(m.group(2)))
                         for m in _INSTALL_CALL.finditer(trace)]


def run_traced(prefix, exe, *args):
    """Runs the program with Wine's relay trace of the calls above."""
    prefix.reg_set("HKEY_CURRENT_USER\\Software\\Wine\\Debug", "RelayInclude",
                   "user32.MessageBoxW;msi.MsiInstallProductW")
    prefix.wait_server()
    env = prefix.env()
    env["WINEDEBUG"] = "-all,+relay"
    proc = subprocess.run(
        prefix.command(["wine", harness.artifact("tools", "runexit.exe"), prefix.windows_path(exe)]
                       + list(args)),
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        timeout=harness.scaled(300))
    out = proc.stdout.decode("utf-8", "replace").replace("\r", "")
    match = re.search(r"^EXIT=(\d+)", out, re.M)
    if not match:
        raise AssertionError("no exit code from the runner:\n" + out)
    return Traced(int(match.group(1)), proc.stderr.decode("utf-8", "replace"))


def stamp_raw(signed_exe, out, tag):
    """Puts a tag behind the signature without ombrix-tag's checks, for tags
    that the tool rightly refuses to write."""
    data = bytearray(open(signed_exe, "rb").read())
    nt = struct.unpack_from("<I", data, 0x3C)[0]
    table, size = struct.unpack_from("<II", data, nt + 0x98)
    assert table + size == len(data), "the certificate table must end the file"
    der_length = struct.unpack_from(">H", data, table + 10)[0]
    tag_offset = (der_length + 19) & ~7
    entry = data[table:table + tag_offset] + b"\0" * max(0, tag_offset - size)
    entry += b"Gact" + struct.pack(">H", len(tag)) + tag
    entry += b"\0" * (-len(entry) % 8)
    struct.pack_into("<I", entry, 0, len(entry))
    data = data[:table] + entry
    struct.pack_into("<I", data, nt + 0x9C, len(entry))
    with open(out, "wb") as f:
        f.write(data)


class AffiliateTagTest(unittest.TestCase):
    def setUp(self):
        self.prefix = harness.Prefix(self)
        self.work = os.path.join(self.prefix.path, "affiliate")
        os.makedirs(self.work)

    def test_stamped_stub_passes_its_tag_to_the_base_package(self):
        """ombrix-tag stamps the signed stub and the copy still verifies; the
        stub reads the tag without a box and hands it whole to the base
        package, while "/cid" names the session record but leaves the
        property string as the tag set it."""
        stamped = os.path.join(self.work, "OmbrixSetup.exe")
        tool = harness.artifact("tools", "ombrix-tag.exe")
        result = self.prefix.run(tool, "write", "--tag", GOOD_TAG,
                                 self.prefix.windows_path(harness.stub()),
                                 self.prefix.windows_path(stamped))
        self.assertEqual(result.code, 0, result.output)
        result = self.prefix.run(tool, "read", self.prefix.windows_path(stamped))
        self.assertIn(GOOD_TAG + "\n", result.output)
        cert = os.environ["OMBRIX_SIGNING_CERT_FILE"]
        verify = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, stamped],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(verify.returncode, 0, verify.stdout)
        self.assertNotIn("invalid PE checksum", verify.stdout)
        # One byte of the signed code changed: the Windows build's digest
        # (CryptoAPI) tells, refuses to write and reads it as unsigned bytes.
        changed = os.path.join(self.work, "Changed.exe")
        data = bytearray(open(stamped, "rb").read())
        data[0x400] ^= 0xFF
        with open(changed, "wb") as f:
            f.write(data)
        refused = os.path.join(self.work, "Refused.exe")
        result = self.prefix.run(tool, "write", "--tag", GOOD_TAG, self.prefix.windows_path(changed),
                                 self.prefix.windows_path(refused))
        self.assertEqual(result.code, 9, result.output)
        self.assertIn("the signature does not sign this file's bytes", result.output)
        self.assertFalse(os.path.exists(refused))
        result = self.prefix.run(tool, "read", self.prefix.windows_path(changed))
        self.assertEqual((result.code, GOOD_TAG + "\n" in result.output), (9, True), result.output)

        run = run_traced(self.prefix, stamped, "/silent", "/cid", "555")
        self.assertEqual(run.code, 0)
        self.assertEqual(run.boxes, [])
        base = [props for _, props in run.installs if "USERDEFINST=" in props]
        self.assertEqual(len(base), 1, run.installs)
        self.assertIn("USERDEFINST=0 AFFILIATEID=1004711 AFFILIATEIDFLAGS=#8 TB_ID=1", base[0])
        received = self.prefix.reg_values(r"HKLM\Software\OmbrixTest\BasePackage")
        self.assertEqual((received["affiliateid"], received["affiliateidflags"],
                          received["tb_id"]), ("1004711", "#8", "1"))
        sessions = self.prefix.reg_keys(r"HKLM\SOFTWARE\Ombrix\Kelvane\SIDData")
        self.assertEqual(sessions, ["555"])

    def test_batch_stamped_copy_passes_its_tag(self):
        """The Windows build stamps a batch (CRLF lines, a comment, a blank
        line, no final line end), reads each copy back, refuses a bad batch
        (a device name, a duplicate beyond ASCII case, a path over MAX_PATH)
        or an existing copy without writing, and the stub started from one
        batch-stamped copy hands that copy's tag to the base package."""
        tool = harness.artifact("tools", "ombrix-tag.exe")
        win = self.prefix.windows_path
        copies = os.path.join(self.work, "copies")
        os.makedirs(copies)
        tags = {"North.exe": "AFFILIATEID=2001&AFFILIATEIDFLAGS=.16&TB_ID=2",
                "south.exe": GOOD_TAG}
        listing = os.path.join(self.work, "copies.txt")
        with open(listing, "wb") as f:
            f.write(("# distributors\r\nNorth.exe\t%s\r\n\r\nsouth.exe\t%s" % (
                tags["North.exe"], tags["south.exe"])).encode())
        result = self.prefix.run(tool, "write", "--batch", win(listing), "--out-dir", win(copies),
                                 win(harness.stub()))
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(sorted(os.listdir(copies)), ["North.exe", "south.exe"])
        for name, tag in tags.items():
            result = self.prefix.run(tool, "read", win(os.path.join(copies, name)))
            self.assertEqual((result.code, tag + "\n" in result.output), (0, True), result.output)
        result = self.prefix.run(tool, "read",
                                 win(os.path.join(harness.build_dir(), "OmbrixSetup-unsigned.exe")))
        self.assertEqual(result.code, 5, result.output)

        before = open(os.path.join(copies, "south.exe"), "rb").read()
        bad = os.path.join(self.work, "bad.txt")
        # The last list is taken again with --force below.
        for lines, expected, code in (
                ("new.exe\t%s\r\nCom1.exe\t%s" % (GOOD_TAG, GOOD_TAG),
                 "bad.txt:2: the file name is a reserved Windows device name", 10),
                ("new.exe\t%s\r\nCOM\u00b9.exe\t%s" % (GOOD_TAG, GOOD_TAG),
                 "bad.txt:2: the file name is a reserved Windows device name", 10),
                ("\u00c9.exe\t%s\r\n\u00e9.exe\t%s" % (GOOD_TAG, GOOD_TAG),
                 "bad.txt:2: the file name repeats line 1's", 10),
                ("new.exe\t%s\r\n%s.exe\t%s" % (GOOD_TAG, "x" * 250, GOOD_TAG),
                 "the path is longer than the system takes (259 characters)", 1),
                ("new.exe\t%s\r\nsouth.exe\t%s" % (GOOD_TAG, tags["North.exe"]),
                 "south.exe exists; --force replaces it", 12)):
            with open(bad, "w", encoding="utf-8") as f:
                f.write(lines)
            result = self.prefix.run(tool, "write", "--batch", win(bad), "--out-dir", win(copies),
                                     win(harness.stub()))
            self.assertEqual(result.code, code, result.output)
            self.assertIn(expected, result.output)
            self.assertEqual(sorted(os.listdir(copies)), ["North.exe", "south.exe"])
            self.assertEqual(open(os.path.join(copies, "south.exe"), "rb").read(), before)
        result = self.prefix.run(tool, "write", "--batch", win(bad), "--out-dir", win(copies),
                                 "--force", win(harness.stub()))
        self.assertEqual(result.code, 0, result.output)
        result = self.prefix.run(tool, "read", win(os.path.join(copies, "south.exe")))
        self.assertIn(tags["North.exe"] + "\n", result.output)

        run = run_traced(self.prefix, os.path.join(copies, "North.exe"), "/silent")
        self.assertEqual(run.code, 0)
        self.assertEqual(run.boxes, [])
        base = [props for _, props in run.installs if "USERDEFINST=" in props]
        self.assertEqual(len(base), 1, run.installs)
        self.assertIn("USERDEFINST=0 AFFILIATEID=2001 AFFILIATEIDFLAGS=#16 TB_ID=2", base[0])

    def test_names_windows_takes_as_one_file_are_caught_by_the_system(self):
        """Two lines of one batch whose names are one file on Windows (a long
        name and its 8.3 alias) end in no shared file, with and without
        --force: the copies get their names without replacing anything, so
        the file system itself says the second name is taken, and the tool
        names the line it is taken by (exit 12). The first distributor's copy
        keeps its tag; nothing else is left in the folder."""
        tool = harness.artifact("tools", "ombrix-tag.exe")
        win = self.prefix.windows_path
        probe = os.path.join(self.work, "probe")
        os.makedirs(probe)
        open(os.path.join(probe, "northeastern.exe"), "wb").close()
        # The alias Wine gives the long name, read back through the system.
        alias = self.prefix.wine_match(r"(?i)\s(\S+~\S+)\s+northeastern\.exe", "cmd", "/c", "dir",
                                       "/x", win(probe)).group(1)
        north = "AFFILIATEID=3001&AFFILIATEIDFLAGS=.8"
        other = "AFFILIATEID=3002&AFFILIATEIDFLAGS=.8"
        listing = os.path.join(self.work, "alias.txt")
        with open(listing, "w") as f:
            f.write("northeastern.exe\t%s\r\n%s\t%s\r\n" % (north, alias, other))
        for options in ([], ["--force"]):
            with self.subTest(options=options):
                copies = os.path.join(self.work, "alias-copies" + "".join(options))
                os.makedirs(copies)
                result = self.prefix.run(tool, "write", "--batch", win(listing), "--out-dir",
                                         win(copies), *options, win(harness.stub()))
                self.assertEqual(result.code, 12, result.output)
                self.assertIn("alias.txt:2: ", result.output)
                self.assertIn("is on this file system the same file as line 1's northeastern.exe",
                              result.output)
                self.assertEqual(os.listdir(copies), ["northeastern.exe"])
                result = self.prefix.run(tool, "read", win(os.path.join(copies, "northeastern.exe")))
                self.assertEqual((result.code, north + "\n" in result.output), (0, True),
                                 result.output)

    def test_stub_without_tag_warns_and_runs_with_defaults(self):
        """Unsigned, and signed without a tag: the step-2 warning, in an
        unattended run too, then the run goes on with the default settings."""
        unsigned = os.path.join(harness.build_dir(), "OmbrixSetup-unsigned.exe")
        for source in (unsigned, harness.stub()):
            with self.subTest(source=os.path.basename(source)):
                prefix = harness.Prefix(self, "no-tag")
                exe = os.path.join(prefix.path, "OmbrixSetup.exe")
                shutil.copyfile(source, exe)
                run = run_traced(prefix, exe, "/silent")
                self.assertEqual(run.code, 0)
                self.assertEqual(len(run.boxes), 1, run.boxes)
                owner, text, caption, flags = run.boxes[0]
                self.assertEqual((owner, caption, flags), (0, "extract_aidconfig2", MB_ICONWARNING))
                last_error = int(re.search(r"GetLastError\(\): (\d+)\r\n", text).group(1))
                self.assertEqual(text, NO_TAG_TEXT % (last_error, prefix.windows_path(exe)))
                base = [props for _, props in run.installs if "USERDEFINST=" in props]
                self.assertEqual(len(base), 1, run.installs)
                self.assertIn("USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 ", base[0])

    def test_malformed_tag_ends_the_run(self):
        """Tags the stub must refuse end it with their fatal text and -1."""
        cases = [
            (b"AFFILIATEID=1&AFFILIATEIDFLAGS=.8", "Bad AID-Config"),
            (b"affiliateid=77&AFFILIATEIDFLAGS=.8",
             "bad aid_config: affiliateid=77 AFFILIATEIDFLAGS=#8"),
            (b'AFFILIATEID=7&AFFILIATEIDFLAGS=.8&INSTALLDIR="C:\\x"', "Bad AID-Config"),
            (b"", "Bad AID-Config"),
        ]
        for tag, fatal in cases:
            with self.subTest(tag=tag):
                exe = os.path.join(self.work, "OmbrixSetup.exe")
                stamp_raw(harness.stub(), exe, tag)
                run = run_traced(self.prefix, exe, "/silent")
                self.assertEqual(run.code, 65535)
                self.assertEqual(run.installs, [])
                self.assertEqual(len(run.boxes), 1, run.boxes)
                owner, text, caption, flags = run.boxes[0]
                self.assertEqual((owner, caption, flags), (0, None, MB_ICONERROR))
                self.assertTrue(text.startswith(fatal), text)
                self.assertGreater(len(text), len(fatal), "no system message after the text")


if __name__ == "__main__":
    unittest.main()
