"""Runs the built stub in a fresh Wine prefix and says in plain lines what happened.

OMBRIX_WINEARCH=win64 runs it in a 64-bit Windows prefix, where the stub is a
32-bit program: what it and its packages record is read in the 32-bit view."""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
os.environ.setdefault("OMBRIX_BUILD_DIR", os.path.join(ROOT, "build", "win32"))

import prefix_harness as bench  # noqa: E402

BASE_RECORD = r"HKLM\Software\OmbrixTest\BasePackage"
PACK_RECORDS = r"HKLM\Software\OmbrixTest\LanguagePack"


class Cleanups:
    """What the bench's Prefix expects of its owner."""

    def __init__(self):
        self._cleanups = []

    def id(self):
        return "demo"

    def addCleanup(self, function, *args):
        self._cleanups.append((function, args))

    def run(self):
        for function, args in reversed(self._cleanups):
            function(*args)


def main():
    args = sys.argv[1:] or ["/silent"]
    owner = Cleanups()
    try:
        print("Preparing a fresh %s Wine prefix ..." % ("64-bit" if bench.is_64bit() else "32-bit"))
        bench.make_template(bench.template_dir())
        prefix = bench.Prefix(owner, "demo")
        print("Running OmbrixSetup.exe %s under Wine ..." % " ".join(args))
        result = prefix.run(bench.stub(), *args)
        print()
        print("Exit code: %d%s" % (result.code, " (a normal end)" if result.code == 0 else ""))
        packs = prefix.reg_keys(PACK_RECORDS)
        if packs:
            print("Language packs installed: %s" % ", ".join(p[:3] + p[3:].upper() for p in packs))
        received = prefix.reg_values(BASE_RECORD)
        if received:
            print("The base package was installed; Windows Installer handed it:")
            for name, value in sorted(received.items()):
                if value and not name.startswith("obtest_"):
                    print("  %-18s %s" % (name.upper(), value))
        else:
            print("The base package was not installed in this run.")
        folder = bench.program_files() + "\\Ombrix\\Kelvane 2012"
        if os.path.isdir(prefix.linux_path(folder)):
            print("Installed into %s: %s" % (folder, ", ".join(
                sorted(os.listdir(prefix.linux_path(folder))))))
        session = prefix.reg_values(r"HKLM\SOFTWARE\Ombrix\Kelvane\SIDData\1")
        if session:
            print("Session record SIDData\\1: %s" % ", ".join(
                "%s=%s" % (k, v) for k, v in sorted(session.items())))
    finally:
        owner.run()


if __name__ == "__main__":
    main()
