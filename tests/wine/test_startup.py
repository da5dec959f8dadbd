"""Start-up of the real stub: single instance, console requests, and the
path its elevated relaunch takes."""

import os
import re
import time
import unittest


import prefix_harness as harness
import uidriver
from test_prepare_stub import tagged_stub


class StartupTest(unittest.TestCase):
    def test_second_copy_ends_with_183_without_a_window(self):
        p = harness.Prefix(self)
        holder = p.start(harness.artifact("tools", "holdmutex.exe"), "Ombrix2012Installer", "60")
        time.sleep(harness.scaled(3))
        result = p.run(harness.stub(), "/silent")
        self.assertEqual(result.code, 183, result.output)
        self.assertTrue(holder.running())

    def test_run_that_returns_never_closes_its_mutex(self):
        """The mutex is held until the process ends: the stub's thread never
        closes the handle it was given, even on a run that returns (the
        wineserver's trace shows each request)."""
        p = harness.Prefix(self)
        result = p.run(harness.stub(), "--force-shell-restart", debug="+server")
        self.assertEqual(result.code, 0, result.output[-2000:])
        created = re.search(r'^(\w+): create_mutex\( [^\n]*name=L"Ombrix2012Installer"', result.output,
                            re.M)
        self.assertIsNotNone(created, "the stub made its mutex")
        thread = created.group(1)
        reply = re.compile(r"^%s: create_mutex\(\) = 0 \{ handle=(\w+) \}" % thread, re.M)
        handle = reply.search(result.output, created.end()).group(1)
        closed = re.compile(r"^%s: close_handle\( handle=%s \)" % (thread, handle), re.M)
        self.assertIsNone(closed.search(result.output, created.end()))

    def test_unknown_option_from_a_console_is_reported(self):
        p = harness.Prefix(self)
        result = p.run(harness.stub(), "/FOO", console=True)
        self.assertEqual(result.code, 0, result.output)
        self.assertIn('\nParameter "/foo" is not supported!\n', result.output)

    def test_unknown_option_answered_into_a_pipe_whole(self):
        """A console program whose output is piped (the runner) starts the
        stub: the answer follows the pipe, as UTF-8, past Latin-1."""
        p = harness.Prefix(self)
        result = p.run(harness.stub(), "/FO\u00d6\u0151\u4e2d")
        self.assertEqual(result.code, 0, result.output)
        self.assertIn('\nParameter "/fo\u00d6\u0151\u4e2d" is not supported!\n', result.output)

    def test_unknown_option_without_a_console_is_ignored(self):
        p = harness.Prefix(self)
        result = p.run_without_console(harness.stub(), "/foo", "/silent")
        self.assertEqual(result.code, 0, result.output)
        self.assertNotIn("not supported", result.output)
        # The run went on and installed the product.
        self.assertEqual(p.reg_get(r"HKLM\Software\OmbrixTest\BasePackage", "LANGSTRING"),
                         "silent")

    def test_unsupported_language_without_a_console_types_nothing(self):
        """Started with no console, an unsupported /language ends without a key
        pressed anywhere: the focused Notepad gets only what the user types.
        The user's keys before and after fence the run in, as the keyboard
        delivers them in order."""
        _, p, driver = uidriver.fresh_screen(self)
        stub = tagged_stub(p)
        uidriver.start(p, os.path.join(p.drive_c, "windows", "system32", "notepad.exe"))
        window = driver.wait_window(window_class="Notepad")

        def typed(dump):
            return next(c.text for c in dump.controls.values() if c.window_class.lower() == "edit")

        driver.type(window, "a")
        seen = driver.settle(window, lambda dump: typed(dump) == "a")
        self.assertEqual(typed(seen), "a", "the user's keys reach Notepad")
        result = p.run_without_console(stub, "/silent", "/language", "xx-XX")
        self.assertEqual(result.code, 0, result.output)
        driver.type(window, "b")
        seen = driver.settle(window, lambda dump: typed(dump).endswith("b"))
        self.assertEqual(typed(seen), "ab")
        self.assertIsNone(p.reg_values(r"HKLM\Software\OmbrixTest\BasePackage"))


class RelaunchPathTest(unittest.TestCase):
    """Wine's token is always elevated, so the stub never relaunches here;
    the probe takes the relaunch's path through the real drive-letter calls."""

    def relaunch_path(self, p, device, target, path):
        out = os.path.join(p.path, "relaunch-path.txt")
        result = p.run(harness.artifact("tools", "install_probe.exe"), p.windows_path(out),
                       "relaunch-path", device, target, path)
        self.assertEqual(result.code, 0, result.output[-2000:])
        with open(out, encoding="utf-8") as f:
            return f.read()

    def test_a_subst_letter_is_relaunched_by_its_target_and_a_local_path_as_it_is(self):
        p = harness.Prefix(self)
        cases = [
            ("S:", r"C:\users\Public", r"S:\Downloads\OmbrixSetup.exe",
             r"1 C:\users\Public\Downloads\OmbrixSetup.exe"),
            ("S:", "C:\\", r"S:\dl\OmbrixSetup.exe", r"1 C:\dl\OmbrixSetup.exe"),
            ("S:", "-", r"C:\users\Public\OmbrixSetup.exe",
             r"1 C:\users\Public\OmbrixSetup.exe"),
            ("S:", "-", r"\\fileserver\dl\OmbrixSetup.exe",
             r"1 \\fileserver\dl\OmbrixSetup.exe"),
        ]
        for device, target, path, expected in cases:
            with self.subTest(target=target, path=path):
                self.assertEqual(self.relaunch_path(p, device, target, path), expected)


if __name__ == "__main__":
    unittest.main()
