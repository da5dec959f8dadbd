"""Removal of an installed copy and system preparation on the real platform:
the product's helper program and service, and the shell check, through the
stub's own operations (tools/prepare_probe.exe)."""

import contextlib
import os
import subprocess
import time
import unittest

import wine_bench as bench

# Full root names: regedit reads no abbreviations.
HELPER_KEY = r"HKEY_CURRENT_USER\Software\OmbrixTest\InstallHelper"
SERVICE_KEY = r"HKLM\Software\OmbrixTest\Service"
FOLDER = "C:\\Program Files\\Ombrix\\Kelvane 2012\\"
PRODUCT_CODE = "{05DDC828-EB26-4CAE-9594-FED59C1C4FBC}"


def probe(p, *args):
    """Runs one operation; its exit code and what it wrote (None: nothing)."""
    out = os.path.join(p.path, "probe-result.txt")
    if os.path.exists(out):
        os.unlink(out)
    result = p.run(bench.artifact("tools", "prepare_probe.exe"), p.windows_path(out), *args)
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
    p.start(bench.artifact("tools", "prepare_probe.exe"), p.windows_path(out), *args)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(out) and os.path.getsize(out) > 0:
            time.sleep(0.5)
            with open(out, encoding="utf-8") as f:
                return f.read()
        time.sleep(0.2)
    return None


@contextlib.contextmanager
def server_kept(p):
    """Keeps the prefix's wineserver, and with it the installed service, running."""
    holder = p.start(bench.artifact("tools", "holdmutex.exe"), "OmbrixTestKeepAlive", "600")
    time.sleep(1)
    try:
        yield
    finally:
        # Ends the service too; the server saves the registry as it goes.
        subprocess.run(["wineserver", "-k"], env=p.env(), timeout=60)
        with contextlib.suppress(Exception):
            holder.wait(timeout=60)
        p.wait_server()


def installed_copy(p, package="installed-copy.msi"):
    p.install_msi(bench.artifact("packages", "test", package))


class ServiceTest(unittest.TestCase):
    def test_stop_and_start_by_the_service_control_manager(self):
        p = bench.Prefix(self)
        with server_kept(p):
            installed_copy(p)
            self.assertEqual(probe(p, "stop-service"), (0, "1"))
            self.assertEqual(probe(p, "stop-service"), (0, "1"))  # not running: 1062
            self.assertEqual(probe(p, "start-service"), (0, "1"))
            self.assertEqual(probe(p, "start-service"), (0, "0"))  # already running
        self.assertEqual(p.reg_get(SERVICE_KEY, "Starts"), 2)
        self.assertEqual(p.reg_get(SERVICE_KEY, "StopRequests"), 1)

    def test_stop_waits_for_a_service_in_stop_pending(self):
        p = bench.Prefix(self)
        with server_kept(p):
            installed_copy(p, "installed-copy-lingering.msi")
            begin = time.monotonic()
            self.assertEqual(probe(p, "stop-service"), (0, "1"))
            self.assertGreaterEqual(time.monotonic() - begin, 3.0)
        self.assertEqual(p.reg_get(SERVICE_KEY, "StopRequests"), 1)
        self.assertEqual(p.reg_get(SERVICE_KEY, "InstalledAtStop"), 1)

    def test_missing_service_counts_as_stopped_but_cannot_start(self):
        p = bench.Prefix(self)
        self.assertEqual(probe(p, "stop-service"), (0, "1"))
        self.assertEqual(probe(p, "start-service"), (0, "0"))


class HelperTest(unittest.TestCase):
    def test_install_location_from_the_uninstall_entries(self):
        p = bench.Prefix(self)
        self.assertEqual(probe(p, "install-location", PRODUCT_CODE), (0, "80004005 "))
        installed_copy(p)
        self.assertEqual(probe(p, "install-location", PRODUCT_CODE), (0, "00000000 " + FOLDER))

    def test_uninstall_helper_answers(self):
        p = bench.Prefix(self)
        installed_copy(p)
        for answer, expected in ((1, "1"), (2, "2"), (7, "0")):
            p.reg_set(HELPER_KEY, "--uninstall-nocturo", answer)
            self.assertEqual(probe(p, "uninstall-helper", "12"), (0, expected), answer)
        self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--uninstall-nocturo;" * 3)

    def test_helper_of_a_2010_copy_is_not_asked(self):
        p = bench.Prefix(self)
        installed_copy(p)
        p.reg_set(HELPER_KEY, "--uninstall-nocturo", 1)
        self.assertEqual(probe(p, "uninstall-helper", "9"), (0, "0"))
        self.assertIsNone(p.reg_get(HELPER_KEY, "Log"))

    def test_close_apps_waits_for_the_helper(self):
        p = bench.Prefix(self)
        self.assertEqual(probe(p, "close-apps"), (0, "1"))  # no copy: nothing to run
        installed_copy(p)
        p.reg_set(HELPER_KEY, "DelayMs", 4000)
        p.reg_set(HELPER_KEY, "--close-obkapps", 5)
        begin = time.monotonic()
        self.assertEqual(probe(p, "close-apps"), (0, "1"))
        self.assertGreaterEqual(time.monotonic() - begin, 4.0)
        self.assertEqual(p.reg_get(HELPER_KEY, "Log"), "--close-obkapps;")

    def test_close_apps_fails_when_the_helper_is_gone(self):
        p = bench.Prefix(self)
        installed_copy(p)
        os.unlink(os.path.join(p.linux_path(FOLDER), "OBInstallHelper.exe"))
        self.assertEqual(probe(p, "close-apps"), (0, "0"))
        self.assertEqual(probe(p, "uninstall-helper", "12"), (0, "0"))


class ShellTest(unittest.TestCase):
    def test_desktop_present_starts_nothing(self):
        with bench.Display() as display:
            p = bench.Prefix(self)
            p.use_display(display)
            desktop = p.start(bench.artifact("tools", "desktop_standin.exe"), "60")
            time.sleep(2)
            self.assertEqual(probe(p, "desktop"), (0, "1"))
            # The token is taken from the desktop's process; the shell runs, so
            # nothing is started.
            self.assertEqual(probe(p, "capture-restart"), (0, "1 0"))
            self.assertTrue(desktop.running())

    def test_desktop_gone_restarts_explorer_with_the_desktop_token(self):
        with bench.Display() as display:
            p = bench.Prefix(self)
            p.use_display(display)
            p.start(bench.artifact("tools", "desktop_standin.exe"), "60")
            time.sleep(2)
            self.assertEqual(probe_detached(p, "capture-close-restart"), "1 1")

    def test_without_a_token_the_task_path_degrades_to_false(self):
        # Wine's Task Scheduler lacks the registration trigger and the run
        # level: the one-shot task cannot be made and nothing starts.
        p = bench.Prefix(self)
        self.assertEqual(probe(p, "desktop"), (0, "0"))
        self.assertEqual(probe(p, "restart-shell"), (0, "0"))


class OsRequirementsTest(unittest.TestCase):
    CAPTION = "System requirements are not met"

    def test_windows_7_passes(self):
        p = bench.Prefix(self)
        self.assertEqual(probe(p, "check-os"), (0, "passed"))

    def test_windows_2000_shows_the_message_and_help_opens_the_page(self):
        with bench.Display() as display:
            p = bench.Prefix(self)
            p.wine("winecfg", "-v", "win2k")
            p.use_display(display)
            p.record_browser()
            out = os.path.join(p.path, "probe-result.txt")
            check = p.start(bench.artifact("tools", "prepare_probe.exe"), p.windows_path(out),
                            "check-os")
            text = os.path.join(p.path, "box-text.txt")
            # Wine's box ignores its Help button; F1 asks the owner for help the
            # same way (WM_HELP), and the box stays open after it.
            driver = p.run(bench.artifact("tools", "box_driver.exe"), self.CAPTION,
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
