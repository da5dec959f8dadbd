"""The stub's own runs through the preparation steps: the operating-system
check and the "--force-shell-restart" mode."""

import os
import unittest

import wine_bench as bench
from test_prepare import end_all, start_desktop

CAPTION = "System requirements are not met"
TAG = "AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8"
REQUIREMENTS_LINK = "https://link.ombrix.example/link/?target=osrequirements&app=OBK2012&"


def tagged_stub(p):
    """The signed stub with an affiliate tag, so that no warning about a
    missing tag stands in the way on a display."""
    stamped = os.path.join(p.path, "OmbrixSetup.exe")
    result = p.run(bench.artifact("tools", "ombrix-tag.exe"), "write", "--tag", TAG,
                   p.windows_path(bench.stub()), p.windows_path(stamped))
    if result.code != 0:
        raise AssertionError("ombrix-tag failed: " + result.output)
    return stamped


class StubPreparationTest(unittest.TestCase):
    def test_windows_2000_is_turned_away_with_the_requirements_page(self):
        with bench.Display() as display:
            p = bench.Prefix(self)
            p.wine("winecfg", "-v", "win2k")
            stub_exe = tagged_stub(p)
            desktop = start_desktop(p, display)
            p.record_browser()
            stub = p.start(stub_exe, "/silent")
            # Wine's box ignores its Help button; F1 asks the owner for help
            # the same way (WM_HELP), and the box stays open after it.
            driver = p.run(bench.artifact("tools", "box_driver.exe"), CAPTION, "f1", "wait",
                           "1500", "ok")
            self.assertEqual(driver.code, 0, driver.output)
            self.assertEqual(stub.wait(timeout=120).code, 0)
            links = p.links(expect=1)
            self.assertTrue(links)
            for link in links:
                self.assertTrue(link.startswith(REQUIREMENTS_LINK), link)
            end_all(p, desktop)
            # Turned away before the installed-version check: nothing installed.
            self.assertIsNone(p.reg_values(r"HKLM\Software\OmbrixTest\BasePackage"))

    def test_force_shell_restart_with_the_desktop_running_ends_with_0(self):
        with bench.Display() as display:
            p = bench.Prefix(self)
            stub_exe = tagged_stub(p)
            desktop = start_desktop(p, display)
            self.assertEqual(p.run(stub_exe, "--force-shell-restart").code, 0)
            self.assertTrue(desktop.running())

    def test_force_shell_restart_without_a_desktop_ends_with_0(self):
        # No "Progman" window: the task path runs and, under Wine, fails quietly.
        p = bench.Prefix(self)
        self.assertEqual(p.run(bench.stub(), "--force-shell-restart").code, 0)


if __name__ == "__main__":
    unittest.main()
