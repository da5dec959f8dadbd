"""Start-up of the real stub: single instance, console requests, and the
path its elevated relaunch takes."""

import os
import re
import time
import unittest

import prefix_harness as harness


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

    def test_unknown_option_without_a_console_is_ignored(self):
        p = harness.Prefix(self)
        result = p.run(harness.stub(), "/foo", "/silent")
        self.assertEqual(result.code, 0, result.output)
        self.assertNotIn("not supported", result.output)
        # The run went on and installed the product.
        self.assertEqual(p.reg_get(r"HKLM\Software\OmbrixTest\BasePackage", "LANGSTRING"),
                         "silent")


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
