"""Removal of an installed copy and system preparation on the real platform:
the product's helper program and service, and the shell check, through the
stub's own operations (tools/prepare_probe.exe)."""

import contextlib
import os
import time
import unittest

import prefix_harness as harness

# Full root names: regedit reads no abbreviations.
HELPER_KEY = r"HKEY_CURRENT_USER\Software\OmbrixTest\InstallHelper"
SERVICE_KEY = r"HKLM\Software\OmbrixTest\Service"
FOLDER = harness.program_files() + "\\Ombrix\\Kelvane 2012\\"
PRODUCT_CODE = "{05DDC828-EB26-4CAE-9594-FED59C1C4FBC}"
WINLOGON_KEY = r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\Winlogon"


def probe(p, *args):
    """Runs one operation; its exit code and what it wrote (None: nothing)."""
    out = os.path.join(p.path, "probe-result.txt")
    if os.path.exists(out):
        os.unlink(out)
    result = p.run(harness.artifact("tools", "prepare_probe.exe"), p.windows_path(out), *args)
    text = None
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            text = f.read()
    return result.code, text


def probe_detached(p, *args, timeout=60):
    """Like probe, for an operation that leaves a program running (which
    keeps the runner's output open): only what it wrote."""
    out = os.path.join(p.path, "probe-result.txt")
    if os.path.exists(out):
        os.unlink(out)
    p.start(harness.artifact("tools", "prepare_probe.exe"), p.windows_path(out), *args)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(out) and os.path.getsize(out) > 0:
            time.sleep(0.5)
            with open(out, encoding="utf-8") as f:
                return f.read()
        time.sleep(0.2)
    return None


def start_desktop(p, display):
    """Runs windows in the display. Wine starts its desktop process for the
    first program that needs it, and that process keeps the program's output
    open: a background program takes that part, so drivers run to their end."""
    p.use_display(display)
    desktop = p.start(harness.artifact("tools", "desktop_standin.exe"), "300")
    time.sleep(harness.scaled(2))
    return desktop


@contextlib.contextmanager
def server_kept(p):
    """Keeps the prefix's wineserver, and with it the installed service, running."""
    p.start(harness.artifact("tools", "holdmutex.exe"), "OmbrixTestKeepAlive", "600")
    time.sleep(harness.scaled(1))
    try:
        yield
    finally:
        p.kill()


def installed_copy(p, package="installed-copy.msi"):
    p.install_msi(harness.artifact("packages", "test", package))


class ServiceTest(unittest.TestCase):
    def test_stop_and_start_by_the_service_control_manager(self):
        p = harness.Prefix(self)
        with server_kept(p):
            installed_copy(p)
            self.assertEqual(probe(p, "stop-service"), (0, "1"))
            self.assertEqual(probe(p, "stop-service"), (0, "1"))  # not running: 1062
            self.assertEqual(probe(p, "start-service"), (0, "1"))
            self.assertEqual(probe(p, "start-service"), (0, "0"))  # already running
        self.assertEqual(p.reg_get(SERVICE_KEY, "Starts"), 2)
        self.assertEqual(p.reg_get(SERVICE_KEY, "StopRequests"), 1)

    def test_stop_waits_for_a_service_in_stop_pending(self):
        p = harness.Prefix(self)
        with server_kept(p):
            installed_copy(p, "installed-copy-lingering.msi")
            begin = time.monotonic()
            self.assertEqual(probe(p, "stop-service"), (0, "1"))
            self.assertGreaterEqual(time.monotonic() - begin, 3.0)
        self.assertEqual(p.reg_get(SERVICE_KEY, "StopRequests"), 1)
        self.assertEqual(p.reg_get(SERVICE_KEY, "InstalledAtStop"), 1)

    def test_missing_service_counts_as_stopped_but_cannot_start(self):
        p = harness.Prefix(self)
        self.assertEqual(probe(p, "stop-service"), (0, "1"))
        self.assertEqual(probe(p, "start-service"), (0, "0"))


class HelperTest(unittest.TestCase):
    def test_install_location_from_the_uninstall_entries(self):
        p = harness.Prefix(self)
        self.assertEqual(probe(p, "install-location", PRODUCT_CODE), (0, "80004005 "))
        installed_copy(p)
        self.assertEqual(probe(p, "install-location", PRODUCT_CODE), (0, "00000000 " + FOLDER))

    def test_uninstall_helper_answers(self):
        p = harness.Prefix(self)
        installed_copy(p)
        for answer, expected in ((1, "1"), (2, "2"), (7, "0")):
            p.reg_set(HELPER_KEY, "--uninstall-nocturo", answer)
            self.assertEqual(probe(p, "uninstall-helper", "12"), (0, expected), answer)
        self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--uninstall-nocturo;" * 3)

    def test_helper_of_a_2010_copy_is_not_asked(self):
        p = harness.Prefix(self)
        installed_copy(p)
        p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
        self.assertEqual(probe(p, "uninstall-helper", "9"), (0, "0"))
        self.assertIsNone(p.reg_get(HELPER_KEY, "Log"))

    def test_close_apps_waits_for_the_helper(self):
        p = harness.Prefix(self)
        self.assertEqual(probe(p, "close-apps"), (0, "1"))  # no copy: nothing to run
        installed_copy(p)
        p.reg_set(HELPER_KEY, "DelayMs", 4000)
        p.reg_set(HELPER_KEY, "--close-obkapps", 5)
        begin = time.monotonic()
        self.assertEqual(probe(p, "close-apps"), (0, "1"))
        self.assertGreaterEqual(time.monotonic() - begin, 4.0)
        self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--close-obkapps;")

    # A helper that broadcasts with SendMessage ends only once every
    # top-level window has answered, the hidden ones of the waiting thread
    # too: the wait handles their messages, so both go on.
    def test_close_apps_answers_a_helper_that_broadcasts(self):
        with harness.Display() as display:
            p = harness.Prefix(self)
            installed_copy(p)
            p.reg_set(HELPER_KEY, "Broadcast", 1)
            p.reg_set(HELPER_KEY, "--close-obkapps", 5)
            start_desktop(p, display)
            self.assertEqual(probe(p, "close-apps-window"), (0, "1 1"))
            p.kill()
            self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--close-obkapps;")

    def test_close_apps_fails_when_the_helper_is_gone(self):
        p = harness.Prefix(self)
        installed_copy(p)
        os.unlink(os.path.join(p.linux_path(FOLDER), "OBInstallHelper.exe"))
        self.assertEqual(probe(p, "close-apps"), (0, "0"))
        self.assertEqual(probe(p, "uninstall-helper", "12"), (0, "0"))


class ShellTest(unittest.TestCase):
    def test_desktop_present_starts_nothing(self):
        with harness.Display() as display:
            p = harness.Prefix(self)
            p.use_display(display)
            desktop = p.start(harness.artifact("tools", "desktop_standin.exe"), "60")
            time.sleep(harness.scaled(2))
            self.assertEqual(probe(p, "desktop"), (0, "1"))
            # The token is taken from the desktop's process; the shell runs, so
            # nothing is started.
            self.assertEqual(probe(p, "capture-restart"), (0, "1 0"))
            self.assertTrue(desktop.running())

    def test_desktop_gone_restarts_explorer_with_the_desktop_token(self):
        with harness.Display() as display:
            p = harness.Prefix(self)
            p.use_display(display)
            p.start(harness.artifact("tools", "desktop_standin.exe"), "60")
            time.sleep(harness.scaled(2))
            self.assertEqual(probe_detached(p, "capture-close-restart"), "1 1")

    # A custom shell is never replaced by Explorer: the machine's, set in the
    # native view Winlogon reads (in a 64-bit prefix the 32-bit view, which
    # system.ini maps to for the stub, still names Explorer), or the user's.
    def test_custom_shell_is_not_replaced_by_explorer(self):
        for key, view in ((WINLOGON_KEY.replace("HKCU", "HKEY_LOCAL_MACHINE"), 64),
                          (WINLOGON_KEY.replace("HKCU", "HKEY_CURRENT_USER"), 32)):
            with self.subTest(key=key), harness.Display() as display:
                p = harness.Prefix(self, "custom-shell")
                p.reg_set(key, "Shell", "kiosk.exe", view=view)
                p.use_display(display)
                p.start(harness.artifact("tools", "desktop_standin.exe"), "60")
                time.sleep(harness.scaled(2))
                self.assertEqual(probe_detached(p, "capture-close-restart"), "1 0")
                if harness.is_64bit():
                    self.assertEqual(p.reg_get(WINLOGON_KEY.replace("HKCU", "HKLM"), "Shell"),
                                     "explorer.exe")

    def test_without_a_token_the_task_path_degrades_to_false(self):
        # Wine's Task Scheduler lacks the registration trigger and the run
        # level: the one-shot task cannot be made and nothing starts.
        p = harness.Prefix(self)
        self.assertEqual(probe(p, "desktop"), (0, "0"))
        self.assertEqual(probe(p, "restart-shell"), (0, "0"))


UNINSTALL_ENTRY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall" + "\\" + PRODUCT_CODE
SETUP_KEY = r"HKCU\Software\Ombrix\Setup"
SAME_VERSION = "7"
OLDER_VERSION = "2"


class RemovalTest(unittest.TestCase):
    def installed(self, p):
        return p.reg_values(UNINSTALL_ENTRY) is not None

    def test_helper_answering_1_removes_without_a_question(self):
        p = harness.Prefix(self)
        installed_copy(p)
        p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
        # Without a display any question would answer at once with "not Yes".
        self.assertEqual(probe(p, "remove", SAME_VERSION, "0"), (0, "returned"))
        self.assertFalse(self.installed(p))
        self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--close-obkapps;--uninstall-nocturo;")
        self.assertIsNone(p.reg_get(SETUP_KEY, "AutoUninst"))

    def test_helper_answering_2_removes_nothing(self):
        p = harness.Prefix(self)
        installed_copy(p)
        p.reg_set(HELPER_KEY, "--uninstall-nocturo", 2)
        self.assertEqual(probe(p, "remove", SAME_VERSION, "0"), (0, "returned"))
        self.assertTrue(self.installed(p))

    def test_without_helper_the_question_decides(self):
        with harness.Display() as display:
            p = harness.Prefix(self)
            installed_copy(p)
            # No folder known, so no helper to ask. (A helper file that is
            # missing would first get the shell's own error box.)
            p.reg_delete_key(r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion"
                             r"\Uninstall\Ombrix Kelvane 2012")
            desktop = start_desktop(p, display)
            out = os.path.join(p.path, "probe-result.txt")
            removal = p.start(harness.artifact("tools", "prepare_probe.exe"), p.windows_path(out),
                              "remove", SAME_VERSION, "0")
            driver = p.run(harness.artifact("tools", "box_driver.exe"), "Ombrix Kelvane", "no")
            self.assertEqual(driver.code, 0, driver.output)
            self.assertEqual(removal.wait(timeout=120).code, 0)
            # The copy's files are still there (the registry is only saved later).
            helper = os.path.join(p.linux_path(FOLDER), "OBInstallHelper.exe")
            self.assertTrue(os.path.exists(helper))

            removal = p.start(harness.artifact("tools", "prepare_probe.exe"), p.windows_path(out),
                              "remove", SAME_VERSION, "0")
            driver = p.run(harness.artifact("tools", "box_driver.exe"), "Ombrix Kelvane", "yes")
            self.assertEqual(driver.code, 0, driver.output)
            self.assertEqual(removal.wait(timeout=180).code, 0)
            with open(out, encoding="utf-8") as f:
                self.assertEqual(f.read(), "returned")
            self.assertFalse(os.path.exists(helper))
            p.kill()
            self.assertFalse(self.installed(p))

    def test_automatic_removal_marks_itself_and_skips_the_helper_question(self):
        p = harness.Prefix(self)
        installed_copy(p)
        p.reg_set(HELPER_KEY, "--uninstall-nocturo", 2)
        self.assertEqual(probe(p, "remove", OLDER_VERSION, "1"), (0, "returned"))
        self.assertFalse(self.installed(p))
        self.assertEqual(p.reg_get(SETUP_KEY, "AutoUninst"), "1")
        self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--close-obkapps;")

    def test_service_is_stopped_and_awaited_before_the_removal(self):
        p = harness.Prefix(self)
        with server_kept(p):
            installed_copy(p, "installed-copy-lingering.msi")
            p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
            self.assertEqual(probe(p, "remove", SAME_VERSION, "0"), (0, "returned"))
        self.assertFalse(self.installed(p))
        self.assertEqual(p.reg_get(SERVICE_KEY, "StopRequests"), 1)
        # The service reached "stopped" while the copy was still registered.
        self.assertEqual(p.reg_get(SERVICE_KEY, "InstalledAtStop"), 1)

    def test_failing_removal_ends_with_its_code_and_restarts_the_service(self):
        p = harness.Prefix(self)
        with server_kept(p):
            installed_copy(p, "installed-copy-failing-removal.msi")
            p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
            self.assertEqual(probe(p, "remove", SAME_VERSION, "0"), (1603, None))
            self.assertEqual(probe(p, "stop-service"), (0, "1"))  # it runs again
        self.assertEqual(p.reg_get(SERVICE_KEY, "Starts"), 2)


class OsRequirementsTest(unittest.TestCase):
    CAPTION = "System requirements are not met"

    def test_windows_7_passes(self):
        p = harness.Prefix(self)
        self.assertEqual(probe(p, "check-os"), (0, "passed"))

    def test_windows_2000_shows_the_message_and_help_opens_the_page(self):
        with harness.Display() as display:
            p = harness.Prefix(self)
            p.set_windows_version("win2k")
            start_desktop(p, display)
            p.record_browser()
            out = os.path.join(p.path, "probe-result.txt")
            check = p.start(harness.artifact("tools", "prepare_probe.exe"), p.windows_path(out),
                            "check-os")
            text = os.path.join(p.path, "box-text.txt")
            # Wine's box ignores its Help button; F1 asks the owner for help the
            # same way (WM_HELP), and the box stays open after it.
            driver = p.run(harness.artifact("tools", "box_driver.exe"), self.CAPTION,
                           "text", p.windows_path(text), "f1", "wait", "1500", "ok")
            self.assertEqual(driver.code, 0, driver.output)
            self.assertEqual(check.wait(timeout=60).code, 0)
            self.assertFalse(os.path.exists(out))  # the process ended in the check
            with open(text, encoding="utf-8") as f:
                self.assertIn("not supported", f.read())
            links = p.links(expect=1)
            self.assertTrue(links)
            head = "https://link.ombrix.example/link/?target=osrequirements&app=OBK2012&"
            for link in links:
                self.assertTrue(link.startswith(head), link)
                self.assertIn("os_ver=", link)


if __name__ == "__main__":
    unittest.main()
