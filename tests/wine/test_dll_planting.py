"""DLLs planted in the download folder under the names of system DLLs the
stub uses are not loaded by it. A careless loader beside it shows that Wine
would hand out each plant."""

import os
import re
import shutil
import unittest

import prefix_harness as harness

# The DLLs the stub loads at run time and some that msi.dll and comctl32 6
# load in turn.
# Not version.dll: Wine's own user32 imports it (Windows' does not), so Wine's
# loader takes a planted copy for any program importing user32 before that
# program's first instruction.
PLANTED = ("msi.dll", "comctl32.dll", "uxtheme.dll", "wtsapi32.dll", "cabinet.dll",
           "wintrust.dll", "mspatcha.dll", "odbccp32.dll")
TAG = "AFFILIATEID=1234&AFFILIATEIDFLAGS=77"


class DllPlantingTest(unittest.TestCase):
    def setUp(self):
        self.prefix = p = harness.Prefix(self)
        # Wine prefers its own copies by default; make it take a native DLL
        # wherever the search finds one first, as Windows does.
        p.reg_import("[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\n" + "".join(
            '"%s"="native,builtin"\n' % name[:-4] for name in PLANTED))
        self.downloads = os.path.join(p.drive_c, "Downloads")
        os.makedirs(self.downloads)
        for name in PLANTED:
            shutil.copyfile(harness.artifact("tools", "planted_dll.dll"),
                            os.path.join(self.downloads, name))
        self.loader = os.path.join(self.downloads, "plant_loader.exe")
        shutil.copyfile(harness.artifact("tools", "plant_loader.exe"), self.loader)
        self.stub = os.path.join(self.downloads, "OmbrixSetup.exe")
        result = p.run(harness.artifact("tools", "ombrix-tag.exe"), "write", "--tag", TAG,
                       p.windows_path(harness.stub()), p.windows_path(self.stub))
        self.assertEqual(result.code, 0, result.output)

    def loaded(self):
        return sorted(name for name in PLANTED
                      if os.path.exists(os.path.join(self.downloads, name + ".loaded")))

    def forget_loads(self):
        for name in PLANTED:
            marker = os.path.join(self.downloads, name + ".loaded")
            if os.path.exists(marker):
                os.unlink(marker)

    # The unattended installation runs to its end with the system's msi.dll
    # and the common controls 6 of the side-by-side store, and loads none of
    # the plants; a bare-name load from the same folder picks each of them up.
    def test_stub_loads_no_planted_dll(self):
        p = self.prefix
        for name in PLANTED:
            p.run(self.loader, name)
        self.assertEqual(self.loaded(), sorted(PLANTED))
        self.forget_loads()

        result = p.run(self.stub, "/silent", debug="+loaddll")
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(self.loaded(), [])
        comctl32 = set(re.findall(r'Loaded L"([^"]*comctl32\.dll)"', result.output, re.I))
        self.assertEqual(len(comctl32), 1, result.output)
        self.assertRegex(comctl32.pop().lower(), r"^c:\\\\windows\\\\winsxs\\\\"
                         r"x86_microsoft\.windows\.common-controls_6595b64144ccf1df_6\.")
        self.assertIsNotNone(p.reg_values(r"HKLM\Software\OmbrixTest\BasePackage"))


if __name__ == "__main__":
    unittest.main()
