"""Start-up of the real stub: single instance and console requests."""

import time
import unittest

import prefix_harness as bench


class StartupTest(unittest.TestCase):
    def test_second_copy_ends_with_183_without_a_window(self):
        p = bench.Prefix(self)
        holder = p.start(bench.artifact("tools", "holdmutex.exe"), "Ombrix2012Installer", "60")
        time.sleep(3)
        result = p.run(bench.stub(), "/silent")
        self.assertEqual(result.code, 183, result.output)
        self.assertTrue(holder.running())

    def test_unknown_option_from_a_console_is_reported(self):
        p = bench.Prefix(self)
        result = p.run(bench.stub(), "/FOO", console=True)
        self.assertEqual(result.code, 0, result.output)
        self.assertIn('\nParameter "/foo" is not supported!\n', result.output)

    def test_unknown_option_without_a_console_is_ignored(self):
        p = bench.Prefix(self)
        result = p.run(bench.stub(), "/foo", "/silent")
        self.assertEqual(result.code, 0, result.output)
        self.assertNotIn("not supported", result.output)
        # The run went on and installed the product.
        self.assertEqual(p.reg_get(r"HKLM\Software\OmbrixTest\BasePackage", "LANGSTRING"),
                         "silent")


if __name__ == "__main__":
    unittest.main()
