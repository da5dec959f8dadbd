#!/usr/bin/env python3
"""check_msi_summary.py TOOL PACKAGE EPOCH WORK: the built sample PACKAGE
carries the build time EPOCH in its summary and a package code that follows
its contents; the summary tool TOOL refuses what is not a whole package and
leaves it as it was."""

import datetime
import os
import re
import shutil
import subprocess
import sys
import unittest

TOOL, PACKAGE, EPOCH, WORK = sys.argv[1:5]
del sys.argv[1:5]
sys.path.insert(0, os.path.dirname(os.path.abspath(TOOL)))
import msi_summary  # noqa: E402


def summary(path):
    text = subprocess.run(["msiinfo", "suminfo", path], check=True, capture_output=True,
                          text=True, env=dict(os.environ, TZ="UTC")).stdout
    return dict(re.findall(r"^([^:\n]+): (.*)$", text, re.M))


def package_code(path):
    """Read with the tool's own reader: a package with a changed byte need not open in msiinfo."""
    with open(path, "rb") as f:
        data = f.read()
    spans = msi_summary.CompoundFile(data).stream_spans(msi_summary.SUMMARY_NAME)
    stream = b"".join(data[offset:offset + length] for offset, length in spans)
    _, at = msi_summary.property_offsets(stream)[msi_summary.PID_REVISION]
    return stream[at + 4:at + 4 + len(msi_summary.BLANK_CODE)].decode("ascii")


def normalise(path):
    return subprocess.run([sys.executable, TOOL, path, EPOCH], capture_output=True, text=True)


class MsiSummaryTest(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        self.copy = os.path.join(WORK, "package.msi")
        shutil.copyfile(PACKAGE, self.copy)

    def test_summary_holds_the_build_time_and_a_code_of_the_contents(self):
        built = summary(PACKAGE)
        when = datetime.datetime.fromtimestamp(int(EPOCH), datetime.timezone.utc)
        self.assertEqual(built["Created"], when.strftime("%a %b %e %H:%M:%S %Y"))
        self.assertEqual(built["Last saved"], built["Created"])
        self.assertRegex(built["Revision number (UUID)"], r"^\{[0-9A-F-]{36}\}$")
        # The code is derived afresh each time, so normalising again changes nothing...
        with open(PACKAGE, "rb") as f:
            original = f.read()
        self.assertEqual(normalise(self.copy).returncode, 0)
        with open(self.copy, "rb") as f:
            self.assertEqual(f.read(), original)
        # ...while a change of contents (the last byte, in no summary) gives another code.
        self.assertEqual(package_code(self.copy), built["Revision number (UUID)"])
        with open(self.copy, "r+b") as f:
            f.seek(-1, os.SEEK_END)
            last = f.read(1)
            f.seek(-1, os.SEEK_END)
            f.write(bytes([last[0] ^ 0xFF]))
        self.assertEqual(normalise(self.copy).returncode, 0)
        self.assertNotEqual(package_code(self.copy), built["Revision number (UUID)"])

    def test_refuses_what_is_not_a_whole_package_and_leaves_it(self):
        with open(PACKAGE, "rb") as f:
            package = f.read()
        cases = {
            "not a package": b"MZ" + bytes(1022),
            "truncated": package[:1536],
            "empty": b"",
        }
        for name, data in cases.items():
            with self.subTest(name):
                with open(self.copy, "wb") as f:
                    f.write(data)
                result = normalise(self.copy)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(self.copy, result.stderr)
                with open(self.copy, "rb") as f:
                    self.assertEqual(f.read(), data)


if __name__ == "__main__":
    unittest.main()
