"""DLLs planted in the download folder under the names of system DLLs the
stub uses are not loaded by it, neither where the system can restrict the
search to its own folder nor, in the stub's rebuilds that play older
Windows, where only loading them first from there keeps the plants out.
A careless loader beside it shows that Wine would hand out each plant."""

import os
import re
import shutil
import unittest

import prefix_harness as harness

# The DLLs the stub loads at run time, some that msi.dll, comctl32 6 and the
# shell load in turn, and some that they load by name while they work (oleacc
# for an accessibility client, CryptoAPI's for the signatures).
# Not oleaccrc.dll: Wine has none, so there is no system copy to load first.
# Not version.dll: Wine's own user32 imports it (Windows' does not), so Wine's
# loader takes a planted copy for any program importing user32 before that
# program's first instruction.
PLANTED = ("msi.dll", "comctl32.dll", "uxtheme.dll", "wtsapi32.dll", "cabinet.dll",
           "wintrust.dll", "crypt32.dll", "mspatcha.dll", "odbc32.dll", "odbccp32.dll", "sxs.dll",
           "sfc.dll", "srclient.dll", "userenv.dll", "dwmapi.dll", "apphelp.dll", "propsys.dll",
           "winmm.dll", "oleacc.dll", "msisip.dll", "cryptnet.dll", "rsaenh.dll")
TAG = "AFFILIATEID=1234&AFFILIATEIDFLAGS=77"
COMMON_CONTROLS_6 = (r"^c:\\windows\\winsxs\\"
                     r"x86_microsoft\.windows\.common-controls_6595b64144ccf1df_6\.")


class DllPlantingTest(unittest.TestCase):
    def downloads_with_plants(self):
        """A fresh prefix whose download folder holds every plant."""
        p = harness.Prefix(self)
        # Wine prefers its own copies by default; make it take a native DLL
        # wherever the search finds one first, as Windows does.
        p.reg_import("[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\n" + "".join(
            '"%s"="native,builtin"\n' % name[:-4] for name in PLANTED))
        downloads = os.path.join(p.drive_c, "Downloads")
        os.makedirs(downloads)
        for name in PLANTED:
            shutil.copyfile(harness.artifact("tools", "planted_dll.dll"),
                            os.path.join(downloads, name))
        return p, downloads

    def loaded(self, downloads):
        return sorted(name for name in PLANTED
                      if os.path.exists(os.path.join(downloads, name + ".loaded")))

    def install_from(self, p, downloads, stub):
        """Runs `stub` from the download folder unattended: the plants it loaded
        and the Common Controls files it loaded, once it has installed."""
        result = p.run(stub, "/silent", debug="+loaddll")
        self.assertEqual(result.code, 0, result.output)
        self.assertIsNotNone(p.reg_values(r"HKLM\Software\OmbrixTest\BasePackage"))
        # The trace doubles each backslash.
        comctl32 = set(name.lower().replace("\\\\", "\\") for name in re.findall(
            r'Loaded L"([^"]*comctl32\.dll)"', result.output, re.I))
        return self.loaded(downloads), comctl32

    def loads_by_name(self, p, downloads, program):
        """The plants that `program`, copied into the download folder, picks
        up when it loads every planted name by bare name."""
        loader = os.path.join(downloads, program)
        shutil.copyfile(harness.artifact("tools", program), loader)
        self.assertEqual(p.run(loader, *PLANTED).code, 0)
        plants = self.loaded(downloads)
        for name in plants:
            os.unlink(os.path.join(downloads, name + ".loaded"))
        return plants

    # A careless bare-name load from the download folder picks up each plant.
    # After the stub's narrowing of the search, as Windows 2000 to 7 without
    # its 2011 update leave it (only the DLLs loaded first from the system
    # folder stand between), the same loads pick up none.
    def test_bare_name_loads_take_no_plant_after_the_narrowing(self):
        p, downloads = self.downloads_with_plants()
        self.assertEqual(self.loads_by_name(p, downloads, "plant_loader.exe"), sorted(PLANTED))
        for program in ("restricted_loader_as_xp_sp2.exe", "restricted_loader_as_windows_2000.exe"):
            self.assertEqual(self.loads_by_name(p, downloads, program), [], program)

    # The unattended installation runs to its end with the system's msi.dll
    # and the common controls 6 of the side-by-side store, and loads none of
    # the plants.
    def test_stub_loads_no_planted_dll(self):
        p, downloads = self.downloads_with_plants()
        stub = os.path.join(downloads, "OmbrixSetup.exe")
        result = p.run(harness.artifact("tools", "ombrix-tag.exe"), "write", "--tag", TAG,
                       p.windows_path(harness.stub()), p.windows_path(stub))
        self.assertEqual(result.code, 0, result.output)
        plants, comctl32 = self.install_from(p, downloads, stub)
        self.assertEqual(plants, [])
        self.assertEqual(len(comctl32), 1, comctl32)
        self.assertRegex(comctl32.pop(), COMMON_CONTROLS_6)

    # Without SetDefaultDllDirectories (XP SP2 to 7 without its 2011 update),
    # and without even SetDllDirectoryW or activation contexts (2000), the
    # same installation loads none of them either. (Which common controls
    # the 2000 build gets is Wine's choice: its loader redirects msi.dll's
    # import of them through the manifest, as XP does.)
    def test_stub_on_older_windows_loads_no_planted_dll(self):
        cases = (("stub_as_xp_sp2.exe", COMMON_CONTROLS_6), ("stub_as_windows_2000.exe", None))
        for program, common_controls in cases:
            with self.subTest(program):
                p, downloads = self.downloads_with_plants()
                stub = os.path.join(downloads, "setup.exe")
                shutil.copyfile(harness.artifact("tools", program), stub)
                plants, comctl32 = self.install_from(p, downloads, stub)
                self.assertEqual(plants, [])
                if common_controls:
                    self.assertEqual(len(comctl32), 1, comctl32)
                    self.assertRegex(comctl32.pop(), common_controls)

if __name__ == "__main__":
    unittest.main()
