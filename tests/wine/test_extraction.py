"""The carried packages written out on the real platform: the base package's
cache, its alternates, and the failures of resource export."""

import os
import re
import unittest
from unittest import mock

import package_copies
import prefix_harness


def setting(name):
    """A constant of the build's generated settings header."""
    header = prefix_harness.artifact("generated", "ombrix", "build_settings.h")
    with open(header, encoding="utf-8") as f:
        match = re.search(r"\b%s = u\"([^\"]*)\"" % name, f.read())
    return match.group(1)


BASE_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\BasePackage"
FILE_ATTRIBUTE_HIDDEN = 0x2
FILE_ATTRIBUTE_SYSTEM = 0x4


class ExtractionTest(unittest.TestCase):
    def setUp(self):
        self.prefix = prefix_harness.Prefix(self)
        self.probe = prefix_harness.artifact("tools", "extract_probe.exe")
        self.base = prefix_harness.artifact("packages", "base.msi")
        self._results = 0

    def probe_run(self, *args):
        """Runs the probe; returns (exit code, what it wrote or None)."""
        self._results += 1
        out = os.path.join(self.prefix.path, "probe-%d.txt" % self._results)
        result = self.prefix.run(self.probe, self.prefix.windows_path(out), *args)
        text = None
        if os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                text = f.read()
        return result.code, text

    def extract(self):
        code, path = self.probe_run("extract")
        self.assertEqual(code, 0)
        return path

    def attributes(self, windows_path):
        code, text = self.probe_run("attributes", windows_path)
        self.assertEqual(code, 0)
        return int(text, 16)

    def read(self, windows_path):
        with open(self.prefix.linux_path(windows_path), "rb") as f:
            return f.read()

    def with_package(self):
        with open(self.base, "rb") as f:
            return f.read()

    # The package lands under the common application data folder, in a folder
    # named by the product code that is hidden and system, which the run
    # creates itself; the run's second extraction writes the same file again.
    # A later run cannot tell that folder from one the user made: Wine keeps
    # no access list and reports the folder as owned by the user, so that run
    # moves it aside, beside it and with its copy, and makes the folder anew.
    # Each folder holds one copy.
    def test_cache_in_common_app_data(self):
        code, text = self.probe_run("extract", "2")
        self.assertEqual(code, 0)
        path, again = text.splitlines()
        folder = "C:\\ProgramData\\%s\\" % setting("kProductCode")
        self.assertEqual(path.lower(), (folder + setting("kCacheFileBaseName") + ".msi").lower())
        self.assertEqual(again, path)
        self.assertEqual(self.read(path), self.with_package())
        attributes = self.attributes(folder)
        self.assertEqual(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)
        self.assertEqual(os.listdir(self.prefix.linux_path(folder)),
                         [os.path.basename(self.prefix.linux_path(path))])

        later = self.extract()
        self.assertEqual(later, path)
        self.assertEqual(self.read(later), self.with_package())
        self.assertEqual(self.attributes(folder), attributes)
        copies = package_copies.package_copies(self.prefix)
        self.assertEqual(len(copies), 2, copies)
        code = setting("kProductCode")
        folders = sorted(os.path.basename(os.path.dirname(c)) for c in copies)
        self.assertEqual(folders[0].lower(), code.lower())
        self.assertRegex(folders[1], r"(?i)^" + re.escape(code) + r"\.old-[0-9A-F]{4}$")

    # The stub itself writes the package it carries to the same place on its
    # way to the installation, once.
    def test_stub_writes_cache(self):
        result = self.prefix.run(prefix_harness.stub(), "/silent")
        self.assertEqual(result.code, 0, result.output)
        folder = "C:\\ProgramData\\%s\\" % setting("kProductCode")
        cache = self.prefix.linux_path(folder + setting("kCacheFileBaseName") + ".msi")
        self.assertEqual(package_copies.package_copies(self.prefix), [cache])
        attributes = self.attributes(folder)
        self.assertEqual(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)

    # While another process holds the cache file open, the package goes to the
    # file base name, "_", the tick count and ".msi" beside it.
    def test_held_cache_file_gives_alternate(self):
        code, alternate = self.probe_run("held-alternate")
        self.assertEqual(code, 0)
        stem = "C:\\ProgramData\\%s\\%s" % (setting("kProductCode"),
                                            setting("kCacheFileBaseName"))
        self.assertRegex(alternate.lower(), "^" + re.escape(stem.lower()) + r"_\d+\.msi$")
        self.assertEqual(self.read(alternate), self.with_package())

    # A scanner keeps the cache file open sharing everything: the delete
    # succeeds, yet the name stays pending deletion until the scanner closes
    # it. The package goes to an alternate beside it, never to the run's
    # temporary folder.
    def test_scanned_cache_file_gives_alternate_beside_it(self):
        code, alternate = self.probe_run("scanned-alternate")
        self.assertEqual(code, 0)
        stem = "C:\\ProgramData\\%s\\%s" % (setting("kProductCode"),
                                            setting("kCacheFileBaseName"))
        self.assertRegex(alternate.lower(), "^" + re.escape(stem.lower()) + r"_\d+\.msi$")
        self.assertEqual(self.read(alternate), self.with_package())

    # The volume flags read through an entry are its drive's, as
    # GetVolumeInformationW gives them for the root.
    def test_volume_flags_through_the_entry(self):
        code, text = self.probe_run("volume-flags", "C:\\ProgramData")
        self.assertEqual(code, 0)
        through_entry, of_root = text.split()
        self.assertNotEqual(through_entry, "error")
        self.assertEqual(through_entry, of_root)

    # From its write until the installation has returned the cache file is
    # held sharing read only: deleting it, renaming it and opening it for
    # writing fail with ERROR_SHARING_VIOLATION, while Windows Installer
    # reads and installs it. Once the run has ended the file is free again.
    def test_cache_file_held_while_installed(self):
        code, text = self.probe_run("held-install")
        self.assertEqual(code, 0)
        deleted, renamed, written, installed = text.split()
        self.assertEqual((deleted, renamed, written), ("32", "32", "32"))
        self.assertEqual(installed, "0")
        self.assertEqual(self.prefix.reg_get(BASE_RECORD, "OBTEST_PROPERTY"), "held")
        folder = "C:\\ProgramData\\%s\\" % setting("kProductCode")
        cache = self.prefix.linux_path(folder + setting("kCacheFileBaseName") + ".msi")
        with open(cache, "rb") as f:
            self.assertEqual(f.read(), self.with_package())
        os.remove(cache)

    # A resource of length 0 is a failure: no file is written, and the export
    # of it ends the process with E_FAIL's exit code.
    def test_empty_resource_fails(self):
        target = os.path.join(self.prefix.drive_c, "empty-out.bin")
        code, result = self.probe_run("write", "EMPTY_RESOURCE", "C:\\empty-out.bin")
        self.assertEqual(code, 0)
        self.assertEqual(result, "80004005")  # E_FAIL: the platform gives no error code
        self.assertFalse(os.path.exists(target))

        code, result = self.probe_run("export", "EMPTY_RESOURCE")
        self.assertEqual(code, 16389)
        self.assertIsNone(result)

    # A missing resource ends the export with the error's low word as the exit
    # code (ERROR_RESOURCE_NAME_NOT_FOUND); an existing one lands in an OBM
    # temporary file.
    def test_export(self):
        code, result = self.probe_run("export", "OBLANGPACK_XX_XX")
        self.assertEqual(code, 1814)
        self.assertIsNone(result)

        code, path = self.probe_run("export", "OBLANGPACK_DE_DE")
        self.assertEqual(code, 0)
        self.assertRegex(path, r"(?i)\\OBM[0-9A-F]{1,4}\.TMP$")
        pack = prefix_harness.artifact("packages", "language-packs", "de-DE.msi")
        with open(pack, "rb") as f:
            self.assertEqual(self.read(path), f.read())

    # The report of a failed export is the context "ResExportToFile" followed
    # directly by the system's text for the error. Wine's message-box trace
    # shows the text; the box is then left to the prefix's end.
    def test_export_failure_report_text(self):
        with prefix_harness.Display() as display, \
                mock.patch.dict(prefix_harness.WINE_ENV, {"WINEDEBUG": "-all,trace+msgbox"}):
            self.prefix.use_display(display)
            probe = self.prefix.start(self.probe, "C:\\unused.txt", "export", "OBLANGPACK_XX_XX")
            text = None
            for line in probe.lines():
                match = re.search(r'MSGBOX_OnInit L"(.*)"$', line)
                if match:
                    text = match.group(1)
                    break
            self.prefix.close()
        self.assertIsNotNone(text, "no message box")
        self.assertTrue(text.startswith("ResExportToFile") and len(text) > len("ResExportToFile"),
                        text)


if __name__ == "__main__":
    unittest.main()
