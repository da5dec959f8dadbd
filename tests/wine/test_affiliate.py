"""The affiliate tag on the real stub: stamped with ombrix-tag, read at start,
missing (warning and defaults) or malformed (fatal text, exit code 65535).

Message boxes are recorded from Wine's relay trace of user32.MessageBoxW, which
shows owner, text, caption and flags of every box even without a display."""

import os
import re
import shutil
import struct
import subprocess
import unittest

import wine_bench as bench

GOOD_TAG = "AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1"
NO_TAG_TEXT = "No AID Config found. Using default values.\r\nGetLastError(): %d\r\nFileName: %s"
MB_ICONERROR = 0x10
MB_ICONWARNING = 0x30
_STRING = r'(?: L"((?:[^"\\]|\\.)*)")?'
_BOX_CALL = re.compile(r"Call user32\.MessageBoxW\(([0-9a-f]+),[0-9a-f]+" + _STRING +
                       r",[0-9a-f]+" + _STRING + r",([0-9a-f]+)\)")


def _unescape(text):
    if text is None:
        return None

    def one(match):
        code = match.group(1)
        return {"r": "\r", "n": "\n", "t": "\t"}.get(code, code) if len(code) == 1 \
            else chr(int(code, 16))
    return re.sub(r"\\([0-9a-fA-F]{4}|.)", one, text)


def run_recording_boxes(prefix, exe, *args):
    """Runs the program; returns its exit code and its message boxes as
    (owner, text, caption or None, flags) tuples."""
    prefix.reg_set("HKEY_CURRENT_USER\\Software\\Wine\\Debug", "RelayInclude",
                   "user32.MessageBoxW")
    prefix.wait_server()
    env = prefix.env()
    env["WINEDEBUG"] = "-all,+relay"
    proc = subprocess.run(
        ["wine", bench.artifact("tools", "runexit.exe"), prefix.windows_path(exe)] + list(args),
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        timeout=180)
    out = proc.stdout.decode("utf-8", "replace").replace("\r", "")
    match = re.search(r"^EXIT=(\d+)", out, re.M)
    if not match:
        raise AssertionError("no exit code from the runner:\n" + out)
    boxes = [(int(m.group(1), 16), _unescape(m.group(2)), _unescape(m.group(3)),
              int(m.group(4), 16))
             for m in _BOX_CALL.finditer(proc.stderr.decode("utf-8", "replace"))]
    return int(match.group(1)), boxes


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
        self.prefix = bench.Prefix(self)
        self.work = os.path.join(self.prefix.path, "affiliate")
        os.makedirs(self.work)

    def copy(self, source, name):
        path = os.path.join(self.work, name)
        shutil.copyfile(source, path)
        return path

    def test_stamped_stub_reads_its_tag(self):
        """ombrix-tag stamps the signed stub; the copy still verifies, and the
        stub finds its tag: no warning box, normal end."""
        stamped = os.path.join(self.work, "OmbrixSetup.exe")
        tool = bench.artifact("tools", "ombrix-tag.exe")
        result = self.prefix.run(tool, "write", "--tag", GOOD_TAG,
                                 self.prefix.windows_path(bench.stub()),
                                 self.prefix.windows_path(stamped))
        self.assertEqual(result.code, 0, result.output)
        result = self.prefix.run(tool, "read", self.prefix.windows_path(stamped))
        self.assertIn(GOOD_TAG + "\n", result.output)
        cert = bench.artifact("signing", "test-cert.pem")
        verify = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, stamped],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(verify.returncode, 0, verify.stdout)
        self.assertNotIn("invalid PE checksum", verify.stdout)

        code, boxes = run_recording_boxes(self.prefix, stamped, "/silent")
        self.assertEqual(code, 0)
        self.assertEqual(boxes, [])

    def test_stub_without_tag_warns_and_runs_on(self):
        """Unsigned, and signed without a tag: the step-2 warning, in an
        unattended run too, then the run goes on."""
        for source in (os.path.join(bench.build_dir(), "OmbrixSetup-unsigned.exe"), bench.stub()):
            with self.subTest(source=os.path.basename(source)):
                exe = self.copy(source, "OmbrixSetup.exe")
                code, boxes = run_recording_boxes(self.prefix, exe, "/silent")
                self.assertEqual(code, 0)
                self.assertEqual(len(boxes), 1, boxes)
                owner, text, caption, flags = boxes[0]
                self.assertEqual((owner, caption, flags), (0, "extract_aidconfig2", MB_ICONWARNING))
                last_error = int(re.search(r"GetLastError\(\): (\d+)\r\n", text).group(1))
                self.assertEqual(text, NO_TAG_TEXT % (last_error, self.prefix.windows_path(exe)))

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
                stamp_raw(bench.stub(), exe, tag)
                code, boxes = run_recording_boxes(self.prefix, exe, "/silent")
                self.assertEqual(code, 65535)
                self.assertEqual(len(boxes), 1, boxes)
                owner, text, caption, flags = boxes[0]
                self.assertEqual((owner, caption, flags), (0, None, MB_ICONERROR))
                self.assertTrue(text.startswith(fatal), text)
                self.assertGreater(len(text), len(fatal), "no system message after the text")


if __name__ == "__main__":
    unittest.main()
