"""The installation under Wine: the real stub with its carried sample
packages in every run mode, the session records and the toolbar offer with
the stand-in toolbar installer; and, through the install probe, the failure
paths (the probe can carry a failing base package or language pack), the
installed-version decision and the pending file-rename check.

The probe carries the sample base package, the German and Spanish packs and
the stand-in toolbar installer; it has no version resource, so it marks the
current session in "SOFTWARE\\Ombrix\\Kelvane" itself."""

import os
import re
import unittest

import prefix_harness

BASE_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\BasePackage"
PACK_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\LanguagePack" + "\\"
SESSION = r"HKEY_LOCAL_MACHINE\SOFTWARE\Ombrix\Kelvane\SIDData\1"
MARK_KEY = r"HKEY_LOCAL_MACHINE\SOFTWARE\Ombrix\Kelvane"
STANDIN = r"HKEY_CURRENT_USER\Software\Ombrix\ToolbarStandIn"
TIME_RE = r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$"
ALL_PACKS = ["da-dk", "de-de", "en-gb", "en-us", "es-es", "fr-fr", "it-it", "ja-jp", "ko-kr",
             "nl-nl", "pl-pl", "pt-br", "ru-ru", "zh-cn", "zh-tw"]


def setting(name):
    """A build setting as the win32 build was configured with it."""
    with open(os.path.join(prefix_harness.build_dir(), "CMakeCache.txt")) as f:
        for line in f:
            match = re.match(r"^%s:[A-Z]+=(.*)$" % name, line.strip())
            if match:
                return match.group(1)
    raise AssertionError("no setting " + name)


class InstallationTest(unittest.TestCase):
    def setUp(self):
        self.prefix = prefix_harness.Prefix(self)
        self._runs = 0

    def stub(self, *args, console=False):
        return self.prefix.run(prefix_harness.stub(), *args, console=console)

    def probe_run(self, *args, console=False):
        """Runs the probe; returns (exit code, what it wrote or None, console text)."""
        self._runs += 1
        out = os.path.join(self.prefix.path, "probe-%d.txt" % self._runs)
        result = self.prefix.run(prefix_harness.artifact("tools", "install_probe.exe"),
                                 self.prefix.windows_path(out), *args, console=console)
        text = None
        if os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                text = f.read()
        return result.code, text, result.output

    def base(self, name):
        return self.prefix.reg_get(BASE_RECORD, name)

    def packs(self):
        return self.prefix.reg_keys(PACK_RECORD.rstrip("\\"))


class StubInstallationTest(InstallationTest):
    # "/silent" installs every carried pack, then the base package with the
    # silent transform and FASTOEM, all at UI level "none"; the session is
    # recorded and marked in the product's versioned key.
    def test_silent_installs_every_pack_then_the_base_package(self):
        self.assertEqual(self.stub("/silent", "/kez0").code, 0)
        self.assertEqual(self.packs(), ALL_PACKS)
        for tag in ("da-DK", "zh-TW"):
            self.assertEqual(self.prefix.reg_get(PACK_RECORD + tag, "ALLUSERS"), "1")
            self.assertEqual(self.prefix.reg_get(PACK_RECORD + tag, "UILevel"), "2")
        expected = {"LANGSTRING": "silent", "USERDEFINST": "0", "AFFILIATEID": "1",
                    "AFFILIATEIDFLAGS": "#64", "TRANSFORMS": ":silent", "SHOW_KEZ": "0",
                    "KEZ_COMMAND": "", "FASTOEM": "1", "OBUPGRADE": "", "UILevel": "2"}
        for name, value in expected.items():
            self.assertEqual(self.base(name), value, name)
        session = self.prefix.reg_values(SESSION)
        self.assertEqual(session["sid"], "1")
        self.assertEqual(session["flags"], 64)
        self.assertRegex(session["install"], TIME_RE)
        self.assertRegex(session["download"], TIME_RE)
        self.assertEqual(self.prefix.reg_get(MARK_KEY + r"\12.0", "CurSID"), "1")

    # "/noui" runs the base package without UI and with FASTOEM, and opens the
    # help page after the success. Packs always run without UI.
    def test_noui(self):
        self.prefix.record_browser()
        self.assertEqual(self.stub("/noui", "/kez0", "/language", "de-DE").code, 0)
        self.assertEqual((self.base("UILevel"), self.base("FASTOEM")), ("2", "1"))
        self.assertEqual(self.prefix.reg_get(PACK_RECORD + "de-DE", "UILevel"), "2")
        links = self.prefix.links()
        self.assertEqual(len(links), 1)
        self.assertIn("target=installhelp&errorcode=0&ob_wi=0&action=1&", links[0])

    # In preinstall mode "/noui" opens no page, also with "PreinstallMode" set
    # only in the 64-bit view, where the stub looks when the 32-bit key (made
    # by its own session records) lacks the value. The stub's records stay in
    # the 32-bit view.
    def test_noui_in_preinstall_mode(self):
        for view in (32, 64) if prefix_harness.is_64bit() else (32,):
            with self.subTest(view=view):
                p = prefix_harness.Prefix(self, "preinstall-%d" % view)
                p.record_browser()
                p.reg_set(r"HKEY_LOCAL_MACHINE\Software\Ombrix", "PreinstallMode", 1, view=view)
                result = p.run(prefix_harness.stub(), "/noui", "/kez0", "/language", "de-DE")
                self.assertEqual(result.code, 0, result.output)
                self.assertEqual(p.reg_get(BASE_RECORD, "UILevel"), "2")
                self.assertIsNotNone(p.reg_values(r"HKLM\Software\Ombrix\Setup"))
                self.assertEqual(p.links(expect=1, timeout=3), [])
                if prefix_harness.is_64bit():
                    self.assertIsNone(p.reg_values(SESSION, view=64))
                    self.assertIsNone(p.reg_values(r"HKLM\Software\Ombrix\Setup", view=64))

    # "/reducedui" runs the base package at the basic level without FASTOEM.
    def test_reducedui(self):
        self.prefix.record_browser()
        self.assertEqual(self.stub("/reducedui", "/kez0", "/language", "de-DE").code, 0)
        self.assertEqual((self.base("UILevel"), self.base("FASTOEM")), ("3", ""))
        self.assertEqual(self.prefix.reg_get(PACK_RECORD + "de-DE", "UILevel"), "2")
        self.assertEqual(len(self.prefix.links()), 1)

    # "/language" picks the packs; the extra properties reach their packages.
    def test_language_and_extra_properties(self):
        self.assertEqual(self.stub("/silent", "/kez0", "/language", "es-ES;pt-BR",
                                   "/bpprops", "OBTEST_PROPERTY=base", "/lpprops",
                                   "OBTEST_PROPERTY=pack").code, 0)
        self.assertEqual(self.packs(), ["es-es", "pt-br"])
        self.assertEqual(self.prefix.reg_get(PACK_RECORD + "pt-BR", "OBTEST_PROPERTY"), "pack")
        self.assertEqual(self.base("OBTEST_PROPERTY"), "base")

    # An unsupported tag prints the message on the console, installs nothing
    # and ends with 0.
    def test_unsupported_language(self):
        result = self.stub("/silent", "/language", "de-DE;xx-XX", console=True)
        self.assertEqual(result.code, 0)
        self.assertIn('\nSpecified Language "xx-XX" is not supported!\n', result.output)
        self.assertEqual(self.packs(), [])
        self.assertIsNone(self.prefix.reg_values(BASE_RECORD))

    # "/supportedlang" lists the carried languages in resource order.
    def test_supported_languages(self):
        result = self.stub("/supportedlang", console=True)
        self.assertEqual(result.code, 0)
        listing = "\nSupported languages:\n" + "".join(
            "- %s-%s\n" % (tag[:2], tag[3:].upper()) for tag in ALL_PACKS)
        self.assertIn(listing, result.output)

    # "/logbp" and "/loglp" logs appear, each with its own packages. The stub
    # asks for appending (a host test shows it); Wine's installer writes each
    # package's log from the start of the file all the same, so what an
    # earlier run left there is not looked at.
    def test_logs(self):
        os.makedirs(os.path.join(self.prefix.drive_c, "logs"))
        self.assertEqual(self.stub("/silent", "/kez0", "/language", "de-DE", "/logbp",
                                   r"C:\logs\bp.log", "/loglp", r"C:\logs\lp.log").code, 0)
        logs = {}
        for name in ("bp.log", "lp.log"):
            with open(os.path.join(self.prefix.drive_c, "logs", name), "rb") as f:
                logs[name] = f.read()
        self.assertIn(b"Ombrix Kelvane 2012", logs["bp.log"])
        self.assertNotIn(b"Language Pack", logs["bp.log"])
        self.assertIn(b"Ombrix Kelvane 2012 Language Pack de-DE", logs["lp.log"])

    # The 2011 generation, found through its fallback code, is removed and
    # installed over.
    def test_over_the_2011_generation(self):
        earlier = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\Product2011"
        self.prefix.install_msi(prefix_harness.artifact("packages", "test", "product-2011.msi"))
        self.assertIsNotNone(self.prefix.reg_values(earlier))
        self.assertEqual(self.stub("/silent", "/kez0", "/language", "de-DE").code, 0)
        self.assertIsNone(self.prefix.reg_values(earlier))
        self.assertEqual(self.base("LANGSTRING"), "silent")
        self.assertEqual(self.base("OBUPGRADE"), "")

    # The 2010 generation, named by the compatibility entry, reaches the base
    # package as OBUPGRADE=9.
    def test_over_the_2010_generation(self):
        self.prefix.install_msi(prefix_harness.artifact("packages", "test", "product-2010.msi"))
        self.prefix.reg_set(r"HKEY_LOCAL_MACHINE\Software\Ombrix\Setup\Compatibility\1",
                            "ProductCode", setting("OMBRIX_FALLBACK_PRODUCT_CODE_1"))
        self.assertEqual(self.stub("/silent", "/kez0", "/language", "de-DE").code, 0)
        self.assertEqual(self.base("OBUPGRADE"), "9")

    # Found under the first fallback code alone, the 2010 copy is removed and
    # the base package hears of the upgrade all the same.
    def test_over_the_2010_generation_under_its_own_code(self):
        earlier = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\Product2010"
        self.prefix.install_msi(prefix_harness.artifact("packages", "test", "product-2010.msi"))
        self.assertIsNotNone(self.prefix.reg_values(earlier))
        self.assertEqual(self.stub("/silent", "/kez0", "/language", "de-DE").code, 0)
        self.assertIsNone(self.prefix.reg_values(earlier))
        self.assertEqual(self.base("OBUPGRADE"), "9")


class ToolbarOfferTest(InstallationTest):
    def offered(self, *args):
        self.assertEqual(self.stub("/silent", "/language", "de-DE", *args).code, 0)
        path = self.base("KEZ_COMMAND")
        self.assertRegex(path, r"(?i)\\OBM[0-9A-F]{1,4}\.TMP\.exe$")
        # The package ran the stand-in with the extracted path; it is gone now.
        self.assertEqual(self.prefix.reg_get(STANDIN, "Path").lower(), path.lower())
        self.assertFalse(os.path.exists(self.prefix.linux_path(path)))
        return path

    # Variant 1: its properties, the stand-in run, and the record 70-1-3
    # read from the installer's 8-bit log.
    def test_first_variant(self):
        self.offered("/kez1", "/bpprops", "OBTEST_KEZ_OUTCOME=3")
        for name, value in {"SHOW_KEZ": "1", "KEZ_LANG": "us", "PROP_KEZ1": "1",
                            "PROP_KEZ2": "1", "KEZ_SOURCE": "tt014"}.items():
            self.assertEqual(self.base(name), value, name)
        self.assertEqual(self.prefix.reg_get(SESSION, "tbar"), "70-1-3")

    # Variant 2, and the dialogs the user got to.
    def test_second_variant(self):
        self.offered("/kez2", "/bpprops", "OBTEST_KEZ_OUTCOME=2", "OBTEST_LAST_DIALOG=40")
        self.assertEqual((self.base("PROP_KEZ1"), self.base("KEZ_SOURCE")), ("", "tt015"))
        self.assertEqual(self.prefix.reg_get(SESSION, "tbar"), "40-2-2")

    # "/kez0": no offer, the stand-in never runs.
    def test_no_offer(self):
        self.assertEqual(self.stub("/silent", "/kez0", "/language", "de-DE").code, 0)
        self.assertEqual((self.base("SHOW_KEZ"), self.base("KEZ_COMMAND")), ("0", ""))
        self.assertIsNone(self.prefix.reg_values(STANDIN))
        self.assertEqual(self.prefix.reg_get(SESSION, "tbar"), "70-4-0")

    # A "/logbp" log an earlier run left, which got to the end with the
    # toolbar, gives this run's record only: Windows Installer appends to it,
    # Wine's installer writes it anew, and either way only what this run's
    # installation wrote is read.
    def test_reused_log_gives_this_runs_record(self):
        log = os.path.join(self.prefix.drive_c, "logs", "bp.log")
        os.makedirs(os.path.dirname(log))
        with open(log, "wb") as f:
            f.write(b"Action start 1: KEZ_Install_homepage.\r\n" + b"y" * 20000 +
                    b"\r\nAction 2: OB_AppSettingsDlg. Dialog created\r\n")
        self.assertEqual(self.stub("/silent", "/kez0", "/language", "de-DE", "/logbp",
                                   r"C:\logs\bp.log").code, 0)
        self.assertEqual(self.prefix.reg_get(SESSION, "tbar"), "70-4-0")

    # A temporary folder with a blank in it does not matter to the elevated
    # run: the package gets the exact path of the installer in the run's own
    # folder in the Windows temporary folder, and the stand-in runs from it.
    def test_temporary_folder_with_a_blank(self):
        os.makedirs(os.path.join(self.prefix.drive_c, "Temp Folder"))
        for name in ("TEMP", "TMP"):
            self.prefix.reg_set(r"HKEY_CURRENT_USER\Environment", name, r"C:\Temp Folder")
        path = self.offered("/kez1")
        self.assertRegex(path, r"(?i)^c:\\windows\\temp\\ob[0-9a-f]{4}\\obm[0-9a-f]{1,4}\.tmp\.exe$")
        self.assertEqual(os.listdir(os.path.join(self.prefix.drive_c, "Temp Folder")), [])


class FailedInstallationTest(InstallationTest):
    def install(self, *args):
        """The probe's installer run; True when it returned (a success)."""
        code, text, _ = self.probe_run("install", *args)
        self.assertEqual(code, 0)
        return text == "returned"

    # A failing pack stops the run before the base package, and the pack
    # installed before it is removed again.
    def test_failing_pack_stops_before_the_base_package(self):
        self.assertFalse(self.install("--failing-pack", "/silent", "/kez0"))
        self.assertIsNone(self.prefix.reg_values(BASE_RECORD))
        self.assertEqual(self.packs(), [])
        self.assertIsNone(self.prefix.reg_get(MARK_KEY, "CurSID"))

    # A failing base package removes the freshly installed packs, withdraws
    # the session mark, and still records the toolbar result.
    def test_failing_base_package_removes_the_packs(self):
        self.prefix.reg_set(MARK_KEY, "CurSID", "earlier")
        self.assertFalse(self.install("--failing-base", "/silent", "/kez0"))
        self.assertEqual(self.packs(), [])
        self.assertIsNone(self.prefix.reg_get(MARK_KEY, "CurSID"))
        # The package failed after its progress dialog, before its exit dialog.
        self.assertEqual(self.prefix.reg_get(SESSION, "tbar"), "60-4-0")


class InstalledVersionTest(InstallationTest):
    def decide(self):
        code, text, _ = self.probe_run("version")
        self.assertEqual(code, 0)
        result, action, major, product = text.split(" ")
        self.assertEqual(result, "00000000")
        return int(action), int(major), product

    # The decision for each installed copy, under the code that answered.
    def test_decisions(self):
        own = setting("OMBRIX_PRODUCT_CODE")
        self.assertEqual(self.decide(), (1, 0, own))
        cases = [("base.msi", 7, 12, own),
                 ("test/base-lower-build.msi", 2, 12, own),
                 ("test/base-higher-build.msi", 5, 12, own),
                 ("test/base-higher-minor.msi", 5, 12, own),
                 ("test/base-higher-major.msi", 5, 13, own)]
        for package, action, major, product in cases:
            msi = prefix_harness.artifact("packages", *package.split("/"))
            self.prefix.install_msi(msi)
            self.assertEqual(self.decide(), (action, major, product), package)
            self.prefix.wine("msiexec", "/x", own, "/qn")

    # The 2011 generation is found through the second fallback code.
    def test_earlier_generation_through_fallback_code(self):
        self.prefix.install_msi(prefix_harness.artifact("packages", "test", "product-2011.msi"))
        self.assertEqual(self.decide(), (3, 10, setting("OMBRIX_FALLBACK_PRODUCT_CODE_2")))

    # The compatibility entry names the installed copy's code.
    def test_compatibility_entry(self):
        code = setting("OMBRIX_TEST_COMPATIBILITY_PRODUCT_CODE")
        self.prefix.install_msi(prefix_harness.artifact("packages", "test", "compatibility.msi"))
        self.assertEqual(self.decide()[0], 1)
        self.prefix.reg_set(r"HKEY_LOCAL_MACHINE\Software\Ombrix\Setup\Compatibility\1",
                            "ProductCode", code)
        self.assertEqual(self.decide(), (2, 12, code))


class PendingRenameTest(InstallationTest):
    def pending(self, *entries):
        code, text, _ = self.probe_run("pending", *entries)
        self.assertEqual(code, 0)
        return text

    # A pending replacement of a package file is found by its long name; other
    # files are not.
    def test_package_file_pending(self):
        self.assertEqual(self.pending(r"\??\C:\Windows\Temp\x.tmp", "",
                                      r"\??\C:\a\license.txt.old", ""), "0")
        self.assertEqual(self.pending(
            r"\??\C:\Windows\Temp\x.tmp",
            r"!\??\C:\Program Files\Ombrix\Kelvane 2012\KELVANE SETTINGS.INI"), "1")


if __name__ == "__main__":
    unittest.main()
