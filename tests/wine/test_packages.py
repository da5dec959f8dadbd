"""The sample packages under Wine's Windows Installer: what they record, what
they write into the log, and how the failing and other-version ones end."""

import os
import re
import unittest

import prefix_harness

RECORD = "HKLM\\Software\\OmbrixTest\\"
UNINSTALL = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
LANGUAGE_PACK_CODES = {  # the settings' language-pack codes, as the packs carry them
    "de-DE": "{6374ADA1-DDC9-48C7-A5DC-F6E4A4C0FD04}",
    "es-ES": "{A7D0592C-A8EF-4BBF-A36A-86CEA0D50341}",
}


def package(*parts):
    return prefix_harness.artifact("packages", *parts)


class PackagesTest(unittest.TestCase):
    def setUp(self):
        self.prefix = prefix_harness.Prefix(self)

    def log_names(self, log):
        """The names of the "Action start" lines, in order."""
        with open(log, encoding="latin-1") as f:
            return re.findall(r"^Action start \d{1,2}:\d\d:\d\d: ([^.\r\n]+)\.\r?$", f.read(), re.M)

    # The base package records each property exactly as the stub's property
    # string gives it, "#64" included, and names the dialogs and the chosen
    # toolbar action in the log, in dialog order.
    def test_base_package_records_and_logs(self):
        log = os.path.join(self.prefix.path, "base.log")
        props = ("LANGSTRING=de-DE USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 "
                 "TRANSFORMS=:de-DE SHOW_KEZ=1 KEZ_COMMAND=C:\\missing\\OBM1.TMP.exe KEZ_LANG=de "
                 "PROP_KEZ1=1 PROP_KEZ2=1 KEZ_SOURCE=tt014 FASTOEM=1 OBUPGRADE=9 "
                 "OBTEST_KEZ_OUTCOME=3 /l*v " + self.prefix.windows_path(log))
        self.prefix.install_msi(package("base.msi"), props)
        values = self.prefix.reg_values(RECORD + "BasePackage")
        for name, value in (("LANGSTRING", "de-DE"), ("USERDEFINST", "0"), ("AFFILIATEID", "1"),
                            ("AFFILIATEIDFLAGS", "#64"), ("TRANSFORMS", ":de-DE"),
                            ("SHOW_KEZ", "1"), ("KEZ_COMMAND", "C:\\missing\\OBM1.TMP.exe"),
                            ("KEZ_LANG", "de"), ("PROP_KEZ1", "1"), ("PROP_KEZ2", "1"),
                            ("KEZ_SOURCE", "tt014"), ("FASTOEM", "1"), ("OBUPGRADE", "9"),
                            ("TB_ID", ""), ("UILevel", "2")):
            self.assertEqual(values.get(name.lower()), value, name)
        names = [n for n in self.log_names(log) if n.startswith(("OB_", "KEZ_"))]
        self.assertEqual(names, ["OB_LicenseAgreementDlg", "KEZ_ToolbarDlg", "OB_InstallDirDlg",
                                 "OB_AppSettingsDlg", "OB_ProgressDlg", "KEZ_RunToolbarInstaller",
                                 "KEZ_Install_homepage", "OB_ExitDialog"])
        installed = self.prefix.linux_path(prefix_harness.program_files() + "\\Ombrix\\Kelvane 2012")
        self.assertIn("Ombrix Kelvane Readme.txt", os.listdir(installed))

    # Without the toolbar offer there is neither the toolbar dialog nor a toolbar
    # action; OBTEST_LAST_DIALOG stops the dialog names at the one it gives.
    def test_log_without_offer(self):
        log = os.path.join(self.prefix.path, "base.log")
        self.prefix.install_msi(package("base.msi"), "SHOW_KEZ=0 OBTEST_KEZ_OUTCOME=3 "
                                "OBTEST_LAST_DIALOG=40 /l*v " + self.prefix.windows_path(log))
        names = [n for n in self.log_names(log) if n.startswith(("OB_", "KEZ_"))]
        self.assertEqual(names, ["OB_LicenseAgreementDlg", "OB_InstallDirDlg"])

    # A language pack takes ALLUSERS=1 and the extra properties and records them.
    def test_language_pack(self):
        self.prefix.install_msi(package("language-packs", "de-DE.msi"),
                                "OBTEST_PROPERTY=extra ALLUSERS=1")
        values = self.prefix.reg_values(RECORD + "LanguagePack\\de-DE")
        self.assertEqual(values["allusers"], "1")
        self.assertEqual(values["obtest_property"], "extra")
        self.assertEqual(values["productcode"], LANGUAGE_PACK_CODES["de-DE"])

    # The failing packages end with 1603 and leave nothing behind.
    def test_failing_packages(self):
        for parts, key in ((("test", "base-fails.msi"), "BasePackage"),
                           (("test", "failing-language-packs", "es-ES.msi"),
                            "LanguagePack\\es-ES")):
            self.assertEqual(self.prefix.install_msi(package(*parts), "ALLUSERS=1", expect=None),
                             1603, parts)
            self.assertIsNone(self.prefix.reg_values(RECORD + key), parts)
        self.prefix.install_msi(package("test", "failing-language-packs", "de-DE.msi"))

    # The other versions and generations install under their product codes.
    def test_versions(self):
        for name, key, version in (("product-2010.msi", "Product2010", r"9\.0\."),
                                   ("product-2011.msi", "Product2011", r"10\.0\."),
                                   ("base-higher-major.msi", "BaseHigherMajor", r"13\.0\.0\.0"),
                                   ("compatibility.msi", "Compatibility", r"12\.0\.")):
            self.prefix.install_msi(package("test", name))
            code = self.prefix.reg_get(RECORD + key, "ProductCode")
            self.assertRegex(self.prefix.reg_get(UNINSTALL + code, "DisplayVersion"),
                             "^" + version, name)


if __name__ == "__main__":
    unittest.main()
