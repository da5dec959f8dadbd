"""The elevated run's temporary files on the real platform: a folder of its
own in the Windows temporary folder, created with an access list for
Administrators and SYSTEM only and held so that it cannot be swapped."""

import os
import re
import subprocess
import unittest

import prefix_harness as harness

SECURITY = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
ERROR_SHARING_VIOLATION = 32


class TempFolderTest(unittest.TestCase):
    # Both files land in one OB folder of the Windows temporary folder; the
    # descriptor the folder is created with is the one for Administrators and
    # SYSTEM (Wine keeps no descriptor of its own: it reports one made from
    # the Unix mode it derived, which lets nobody else in); while the run
    # holds the folder, renaming it fails.
    def test_files_go_to_a_held_folder_of_the_run(self):
        p = harness.Prefix(self)
        result_file = os.path.join(p.path, "temp-probe.txt")
        p.wait_server()
        proc = subprocess.run(
            p.command(["wine", harness.artifact("tools", "runexit.exe"),
                       p.windows_path(harness.artifact("tools", "temp_probe.exe")),
                       p.windows_path(result_file)]),
            env=dict(p.env(), WINEDEBUG="-all,+security"), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=harness.scaled(180))
        self.assertEqual(harness._exit_code(proc.stdout.decode("utf-8", "replace")), 0)
        trace = proc.stderr.decode("utf-8", "replace")
        with open(result_file, encoding="utf-8") as f:
            first, second, folder_security, rename_error = f.read().splitlines()

        temp = "C:\\windows\\Temp"
        pattern = r"%s\\(OB[0-9A-F]{4})\\OBM[0-9A-F]{1,4}\.TMP$" % re.escape(temp)
        match = re.match(pattern, first, re.I)
        self.assertTrue(match, first)
        self.assertTrue(re.match(pattern, second, re.I), second)
        self.assertEqual(os.path.dirname(first.replace("\\", "/")),
                         os.path.dirname(second.replace("\\", "/")))
        folder = os.path.join(p.linux_path(temp), match.group(1))
        self.assertTrue(os.path.isdir(folder))
        self.assertTrue(os.path.isfile(p.linux_path(first)))

        self.assertIn('ConvertStringSecurityDescriptorToSecurityDescriptorW L"%s"' % SECURITY,
                      trace)
        self.assertNotIn(";WD)", folder_security)
        self.assertNotIn(";BU)", folder_security)
        self.assertIn("(A;OICI;FA;;;SY)", folder_security)
        self.assertEqual(os.stat(folder).st_mode & 0o007, 0, oct(os.stat(folder).st_mode))
        self.assertEqual(int(rename_error), ERROR_SHARING_VIOLATION)


if __name__ == "__main__":
    unittest.main()
