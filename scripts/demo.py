"""Runs the built stub unattended in a fresh Wine prefix and reports in plain lines."""

import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
os.environ.setdefault("OMBRIX_BUILD_DIR", os.path.join(ROOT, "build", "win32"))

import wine_bench as bench  # noqa: E402


class Demo(unittest.TestCase):
    def runTest(self):
        print("Preparing a fresh Wine prefix ...")
        bench.make_template(bench.template_dir())
        prefix = bench.Prefix(self, "demo")
        args = sys.argv[1:] or ["/silent"]
        print("Running OmbrixSetup.exe %s under Wine ..." % " ".join(args))
        result = prefix.run(bench.stub(), *args)
        print("Exit code: %d" % result.code)
        received = prefix.reg_values(r"HKLM\Software\OmbrixTest\BasePackage")
        if received:
            print("The base package was installed and received these properties:")
            for name, value in sorted(received.items()):
                print("  %s = %s" % (name.upper(), value))
        else:
            print("The base package was not installed in this run.")
        packs = prefix.reg_keys(r"HKLM\Software\OmbrixTest\LanguagePack")
        if packs:
            print("Language packs installed: %s" % ", ".join(packs))


if __name__ == "__main__":
    unittest.TextTestRunner(verbosity=0).run(Demo())
