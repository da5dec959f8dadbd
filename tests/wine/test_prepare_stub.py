"""The stub's own runs through the preparation steps: the operating-system
check and the "--force-shell-restart" mode."""

import os
import unittest

import prefix_harness as harness
import uidriver
from test_prepare import (FOLDER, HELPER_KEY, SERVICE_KEY, SETUP_KEY, UNINSTALL_ENTRY,
                          installed_copy, probe, server_kept, start_desktop)

CAPTION = "System requirements are not met"
TAG = "AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8"
REQUIREMENTS_LINK = "https://link.ombrix.example/link/?target=osrequirements&app=OBK2012&"
# Wine's XP reports the service pack these values name.
XP_SP1 = ("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion]\n"
          '"CSDVersion"="Service Pack 1"\n\n'
          "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Windows]\n"
          '"CSDVersion"=dword:00000100\n')


def tagged_stub(p, stub=None):
    """The signed stub (or `stub`, a rebuild of it) with an affiliate tag, so
    that no warning about a missing tag stands in the way on a display."""
    stamped = os.path.join(p.path, "OmbrixSetup.exe")
    result = p.run(harness.artifact("tools", "ombrix-tag.exe"), "write", "--tag", TAG,
                   p.windows_path(stub or harness.stub()), p.windows_path(stamped))
    if result.code != 0:
        raise AssertionError("ombrix-tag failed: " + result.output)
    return stamped


class StubPreparationTest(unittest.TestCase):
    def answer_requirements_box(self, display, stub, version, *steps, registry=None):
        """Runs `stub`, tagged, unattended in a fresh prefix that reports
        Windows `version`, answers the requirements box with box_driver's
        `steps` and sees the run end with 0: the prefix."""
        p = harness.Prefix(self)
        p.set_windows_version(version)
        if registry:
            p.reg_import(registry)
            p.wait_server()
        stub_exe = tagged_stub(p, stub)
        start_desktop(p, display)
        p.record_browser()
        started = p.start(stub_exe, "/silent")
        driver = p.run(harness.artifact("tools", "box_driver.exe"), CAPTION, *steps)
        self.assertEqual(driver.code, 0, driver.output)
        self.assertEqual(started.wait(timeout=120).code, 0)
        return p

    # The stub, and its rebuild that finds none of the functions Windows 2000
    # lacks (so that each fallback runs).
    def test_windows_2000_is_turned_away_with_the_requirements_page(self):
        for stub in (harness.stub(), harness.artifact("tools", "stub_as_windows_2000.exe")):
            with self.subTest(os.path.basename(stub)), harness.Display() as display:
                # Wine's box ignores its Help button; F1 asks the owner for help
                # the same way (WM_HELP), and the box stays open after it.
                p = self.answer_requirements_box(display, stub, "win2k", "f1", "wait", "1500",
                                                 "ok")
                links = p.links(expect=1)
                self.assertTrue(links)
                for link in links:
                    self.assertTrue(link.startswith(REQUIREMENTS_LINK), link)
                p.kill()
                # Turned away before the installed-version check: nothing installed.
                self.assertIsNone(p.reg_values(r"HKLM\Software\OmbrixTest\BasePackage"))

    # XP before SP2 (the prefix's XP told it has SP1): the warning, whose Help
    # opens the knowledge-base page and whose Yes the Windows Update site;
    # then the run ends with 0 before anything is installed.
    def test_windows_xp_sp1_is_sent_to_the_service_pack(self):
        # XP x64, what a 64-bit prefix can report, is 5.2: no service-pack warning.
        harness.skip_on_64bit("Windows XP before SP2 was 32-bit only")
        with harness.Display() as display:
            p = self.answer_requirements_box(display, harness.stub(), "winxp", "f1", "wait",
                                             "1500", "yes", registry=XP_SP1)
            # Wine's box passes one F1 on twice (the same page again), and the
            # recorder writes each link a moment after its launch.
            self.assertEqual(set(p.links(expect=3)), {
                "http://support.microsoft.com/kb/322389", "http://windowsupdate.microsoft.com/"})
            p.kill()
            self.assertIsNone(p.reg_values(r"HKLM\Software\OmbrixTest\BasePackage"))

    def test_force_shell_restart_with_the_desktop_running_ends_with_0(self):
        with harness.Display() as display:
            p = harness.Prefix(self)
            stub_exe = tagged_stub(p)
            desktop = start_desktop(p, display)
            self.assertEqual(p.run(stub_exe, "--force-shell-restart").code, 0)
            self.assertTrue(desktop.running())

    def test_force_shell_restart_without_a_desktop_ends_with_0(self):
        # No "Progman" window: the task path runs and, under Wine, fails quietly.
        p = harness.Prefix(self)
        self.assertEqual(p.run(harness.stub(), "--force-shell-restart").code, 0)


BASE_RECORD = r"HKLM\Software\OmbrixTest\BasePackage"
SECOND_ENTRY = (r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
                r"\Ombrix Kelvane 2012")


class StubRemovalTest(unittest.TestCase):
    """This version installed (action 7), or an older build of it (action 2)."""

    def installed(self, p):
        return p.reg_values(UNINSTALL_ENTRY) is not None

    def test_same_version_helper_answering_1_removes_without_a_question(self):
        # Without a display a question would answer at once with "not Yes".
        p = harness.Prefix(self)
        installed_copy(p)
        p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
        self.assertEqual(p.run(harness.stub()).code, 0)
        self.assertFalse(self.installed(p))
        self.assertIsNone(p.reg_values(BASE_RECORD))  # no installation follows

    def test_same_version_helper_answering_2_removes_nothing(self):
        p = harness.Prefix(self)
        installed_copy(p)
        p.reg_set(HELPER_KEY, "--uninstall-nocturo", 2)
        self.assertEqual(p.run(harness.stub()).code, 0)
        self.assertTrue(self.installed(p))
        self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--close-obkapps;--uninstall-nocturo;")

    def test_same_version_without_helper_the_question_decides(self):
        p = harness.Prefix(self)
        installed_copy(p)
        p.reg_delete_key(SECOND_ENTRY)  # no folder, so no helper to ask
        self.assertEqual(p.run(harness.stub()).code, 0)  # not answered Yes
        self.assertTrue(self.installed(p))
        with harness.Display() as display:
            stub_exe = tagged_stub(p)
            desktop = start_desktop(p, display)
            stub = p.start(stub_exe)
            driver = p.run(harness.artifact("tools", "box_driver.exe"), "Ombrix Kelvane", "yes")
            self.assertEqual(driver.code, 0, driver.output)
            self.assertEqual(stub.wait(timeout=180).code, 0)
            p.kill()
        self.assertFalse(self.installed(p))

    def test_failing_removal_ends_with_its_code_and_restarts_the_service(self):
        p = harness.Prefix(self)
        with server_kept(p):
            installed_copy(p, "installed-copy-failing-removal.msi")
            p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
            self.assertEqual(p.run(harness.stub()).code, 1603)
            self.assertEqual(probe(p, "stop-service"), (0, "1"))  # it runs again
        self.assertEqual(p.reg_get(SERVICE_KEY, "Starts"), 2)

    def test_service_is_stopped_and_awaited_before_the_removal(self):
        p = harness.Prefix(self)
        with server_kept(p):
            installed_copy(p, "installed-copy-lingering.msi")
            p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
            self.assertEqual(p.run(harness.stub()).code, 0)
        self.assertFalse(self.installed(p))
        self.assertEqual(p.reg_get(SERVICE_KEY, "StopRequests"), 1)
        self.assertEqual(p.reg_get(SERVICE_KEY, "InstalledAtStop"), 1)

    def test_older_build_answered_yes_is_removed_and_replaced(self):
        p = harness.Prefix(self)
        p.install_msi(harness.artifact("packages", "test", "base-lower-build.msi"))
        with harness.Display() as display:
            stub_exe = tagged_stub(p)
            desktop = start_desktop(p, display)
            stub = p.start(stub_exe, "/silent")
            driver = p.run(harness.artifact("tools", "box_driver.exe"), "Ombrix Kelvane", "yes")
            self.assertEqual(driver.code, 0, driver.output)
            self.assertEqual(stub.wait(timeout=300).code, 0)
            p.kill()
        self.assertEqual(p.reg_get(SETUP_KEY, "AutoUninst"), "1")
        self.assertIsNone(p.reg_values(r"HKLM\Software\OmbrixTest\BaseLowerBuild"))
        self.assertIsNotNone(p.reg_values(BASE_RECORD))
        self.assertEqual(p.reg_get(UNINSTALL_ENTRY, "DisplayVersion"), "12.0.1042.7")

    # A damaged 2011 copy whose folder has lost its helper: the unattended
    # upgrade asks the helper to close the applications, finds none and goes
    # on. The shell's own "cannot find" box would otherwise wait in the
    # stub's thread for an answer that never comes.
    def test_unattended_upgrade_over_a_copy_without_its_helper_ends_on_its_own(self):
        earlier = r"HKLM\Software\OmbrixTest\Product2011"
        p = harness.Prefix(self)
        p.install_msi(harness.artifact("packages", "test", "product-2011.msi"))
        os.makedirs(os.path.join(p.drive_c, "Damaged copy"))
        p.reg_set(r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
                  r"\Ombrix Kelvane 2011", "InstallLocation", "C:\\Damaged copy\\")
        with harness.Display() as display:
            stub_exe = tagged_stub(p)
            start_desktop(p, display)
            stub = p.start(stub_exe, "/silent", "/kez0", "/language", "de-DE")
            self.assertEqual(stub.wait(timeout=300).code, 0)
            # No box of the shell's, nor any other, was left behind.
            self.assertIsNone(uidriver.Driver(p).window_now())
            p.kill()
        self.assertIsNone(p.reg_values(earlier))
        self.assertIsNotNone(p.reg_values(BASE_RECORD))


if __name__ == "__main__":
    unittest.main()
