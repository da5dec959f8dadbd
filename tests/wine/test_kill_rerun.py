"""A silent installation ended by force at a chosen point, the stub and
Windows Installer together, and then started again with the same command
line.

The sample packages wait at a pause point when their OBTEST_PAUSE
properties ask for it: the installation runs the pause program, which
leaves a marker and waits; the test then ends every process of the prefix.
Once its marker exists the pause program returns at once, so the second run
goes through.

What the two runs leave on disk is judged by content, wherever the files
lie: the package cache holds the one base package; the folders the runs
wrote their temporary copies to hold whole copies of carried files, empty
temporary names and installer logs, and nothing else; the toolbar installer
of the run that succeeded is gone, and so is every copy of the
machine-identifier library."""

import collections
import hashlib
import os
import re
import shutil
import time
import unittest

import prefix_harness
from test_extraction import setting
from test_prepare import start_desktop
from test_prepare_stub import tagged_stub

LANGUAGES = ["de-DE", "es-ES", "fr-FR"]
ALL_LANGUAGES = ["da-DK", "de-DE", "en-GB", "en-US", "es-ES", "fr-FR", "it-IT", "ja-JP", "ko-KR",
                 "nl-NL", "pl-PL", "pt-BR", "ru-RU", "zh-CN", "zh-TW"]
PAUSE_PROGRAM = r"C:\pause\pause_point.exe"
BASE_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\BasePackage"
PACK_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\LanguagePack"
UNINSTALL = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall" + "\\"
CURRENT_VERSION = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion"
# A file the base package installs, and its source.
INSTALLED_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "packages", "files", "license.txt")
TOOLBAR_STANDIN = r"HKEY_CURRENT_USER\Software\Ombrix\ToolbarStandIn"
# Windows Installer keeps its own copies of the packages it installs here.
INSTALLER_CACHE = os.path.join("windows", "installer")

KillPoint = collections.namedtuple("KillPoint", [
    "name",
    "pause",             # the property that stops the installation there
    "marker",            # what the pause program was told
    "packs_at_kill",     # the packs whose values were written when it was ended
    "base_at_kill",      # whether the base package's values were written
    "rerun_installs",    # whether the second run installs
])

KILL_POINTS = [
    # The packages are written out and the first pack's installation has
    # begun, but has changed nothing yet: the stub makes no other stop
    # between its extraction and its first installation.
    KillPoint("after extraction", "OBTEST_PAUSE_BEFORE=de-DE", "before de-DE", [], False, True),
    # de-DE is installed; es-ES has its values written and is registered but
    # not finished; fr-FR is extracted only.
    KillPoint("during a language pack", "OBTEST_PAUSE_DURING=es-ES", "during es-ES",
              ["de-de", "es-es"], False, True),
    # Every pack is installed; the base package has its files and values
    # written and the product registered, but has not finished. Wine's
    # Windows Installer runs the whole installation inside the stub's process
    # and keeps no rollback of one that was cut off (Windows rolls it back),
    # so the product stays registered as installed: the second run finds
    # this very version, asks whether to remove it, gets no answer in a
    # prefix without a display, and installs nothing. On a display the same
    # question is answered Yes, the copy is removed, and the run after that
    # installs.
    KillPoint("during the base package", "OBTEST_PAUSE_DURING=base", "during base",
              ["de-de", "es-es", "fr-fr"], True, False),
]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def carried_files():
    """{(size, sha256): kind} of every file the stub carries."""
    files = {"base package": prefix_harness.artifact("packages", "base.msi"),
             "toolbar installer": prefix_harness.artifact("tools", "ombrix_toolbar_standin.exe"),
             "machine-identifier library": prefix_harness.artifact("tools", "kezreplib.dll")}
    for tag in ALL_LANGUAGES:
        files["pack " + tag] = prefix_harness.artifact("packages", "language-packs", tag + ".msi")
    return {(os.path.getsize(path), digest(path)): kind for kind, path in files.items()}


class KillAndRerunTest(unittest.TestCase):
    def setUp(self):
        self.carried = carried_files()
        self.sizes = {size for size, _ in self.carried}

    def start_prefix(self, point):
        prefix = prefix_harness.Prefix(self, "kill-" + point.name.replace(" ", "-"))
        program = prefix.linux_path(PAUSE_PROGRAM)
        os.makedirs(os.path.dirname(program))
        shutil.copyfile(prefix_harness.artifact("tools", "pause_point.exe"), program)
        return prefix, program + ".paused"

    def command_line(self, point):
        pause = ["OBTEST_PAUSE=" + PAUSE_PROGRAM, point.pause]
        # The toolbar offer is chosen, not left to the clock.
        return ["/silent", "/kez1", "/language", ";".join(LANGUAGES),
                "/lpprops"] + pause + ["/bpprops"] + pause

    def run_until_paused(self, prefix, marker, args):
        """Starts the stub, waits until its installation has reached the
        pause point, and ends every process of the prefix there."""
        run = prefix.start(prefix_harness.stub(), *args)
        deadline = time.time() + 120
        while not os.path.exists(marker):
            if not run.running():
                self.fail("the stub ended before the pause point: %r" % run.wait())
            self.assertLess(time.time(), deadline, "no pause point reached")
            time.sleep(0.1)
        prefix.kill()
        self.assertFalse(run.running())
        with open(marker, encoding="utf-16-le") as f:
            return f.read()

    def copies(self, prefix):
        """{kind: [Linux path]} of the copies of carried files anywhere in the
        prefix but Windows Installer's own cache."""
        found = collections.defaultdict(list)
        for root, dirs, files in os.walk(prefix.drive_c):
            if os.path.relpath(root, prefix.drive_c).lower() == INSTALLER_CACHE:
                dirs[:] = []
                continue
            for name in files:
                path = os.path.join(root, name)
                if os.path.islink(path) or os.path.getsize(path) not in self.sizes:
                    continue
                kind = self.carried.get((os.path.getsize(path), digest(path)))
                if kind:
                    found[kind].append(path)
        return found

    def check_left_on_disk(self, prefix):
        copies = self.copies(prefix)
        # One copy of the base package per folder: in the machine's cache
        # folder, and in the earlier run's folder, which a later run under
        # Wine cannot tell from one the user made (no security descriptor is
        # kept) and so moves aside, beside it, before making its own; or in
        # a run's own folder in the Windows temporary folder.
        cache = copies.pop("base package", [])
        folders = [os.path.dirname(path) for path in cache]
        self.assertEqual(len(set(folders)), len(folders), cache)
        windows_temp = os.path.realpath(prefix.linux_path("C:\\windows\\Temp"))
        program_data = os.path.realpath(prefix.linux_path("C:\\ProgramData"))
        machine = []
        for path in cache:
            self.assertEqual(os.path.basename(path).lower(),
                             (setting("kCacheFileBaseName") + ".msi").lower())
            folder = os.path.dirname(path)
            code = setting("kProductCode").lower()
            if os.path.basename(folder).lower() == code:
                machine.append(folder)
            elif re.fullmatch(re.escape(code) + r"\.old-[0-9a-f]{4}",
                              os.path.basename(folder).lower()):
                self.assertEqual(os.path.dirname(os.path.realpath(folder)), program_data, path)
            else:
                self.assertEqual(os.path.dirname(os.path.realpath(folder)), windows_temp, path)
        self.assertEqual(len(machine), 1, cache)
        self.assertEqual(len(os.listdir(machine[0])), 1, os.listdir(machine[0]))

        self.assertNotIn("machine-identifier library", copies)
        # The killed run's toolbar installer stays; the run that succeeded
        # deleted its own. Each of the two installation runs wrote out the
        # packs it was asked for.
        self.assertEqual(len(copies.get("toolbar installer", [])), 1, copies)
        for tag in ALL_LANGUAGES:
            expected = 2 if tag in LANGUAGES else 0
            self.assertEqual(len(copies.get("pack " + tag, [])), expected, tag)

        # Beside the copies, the runs' temporary folders hold only the
        # temporary names made empty and the installer logs.
        known = set(cache) | {path for paths in copies.values() for path in paths}
        for folder in sorted({os.path.dirname(path) for path in known}):
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                if path in known or os.path.getsize(path) == 0:
                    continue
                with open(path, "rb") as f:
                    head = f.read(4096)
                self.assertIn(b"=== Logging started", head,
                              "neither a whole copy nor a log: %s" % path)

    def check_killed_state(self, prefix, point, paused_at):
        self.assertEqual(paused_at, point.marker)
        self.assertEqual(prefix.reg_keys(PACK_RECORD), point.packs_at_kill)
        self.assertEqual(prefix.reg_values(BASE_RECORD) is not None, point.base_at_kill)
        self.assertIsNone(prefix.reg_values(TOOLBAR_STANDIN))

    def check_installed(self, prefix):
        self.assertIsNotNone(prefix.reg_values(UNINSTALL + setting("kProductCode")))
        self.assertEqual(prefix.reg_keys(PACK_RECORD), [tag.lower() for tag in LANGUAGES])
        program_files = prefix.reg_get(CURRENT_VERSION, "ProgramFilesDir")
        installed = prefix.linux_path(program_files + r"\Ombrix\Kelvane 2012\license.txt")
        with open(installed, "rb") as f, open(INSTALLED_SOURCE, "rb") as source:
            self.assertEqual(f.read(), source.read())
        for name, value in {"LANGSTRING": "silent", "TRANSFORMS": ":silent", "FASTOEM": "1",
                            "UILevel": "2", "SHOW_KEZ": "1"}.items():
            self.assertEqual(prefix.reg_get(BASE_RECORD, name), value, name)
        # The base package runs the toolbar installer after it has finished
        # its own work: so the second run's installation went to its end, and
        # that run deleted the toolbar installer afterwards.
        toolbar = prefix.reg_get(TOOLBAR_STANDIN, "Path")
        self.assertIsNotNone(toolbar, "the base package never finished")
        self.assertEqual(toolbar.lower(), prefix.reg_get(BASE_RECORD, "KEZ_COMMAND").lower())
        self.assertFalse(os.path.exists(prefix.linux_path(toolbar)))

    def check_left_as_killed(self, prefix, point):
        self.assertIsNotNone(prefix.reg_values(UNINSTALL + setting("kProductCode")))
        self.assertEqual(prefix.reg_keys(PACK_RECORD), point.packs_at_kill)
        self.assertIsNone(prefix.reg_values(TOOLBAR_STANDIN))

    def remove_and_install_on_a_display(self, prefix, args):
        """The way out of a copy left registered: on a display the stub asks
        whether to remove this version; after Yes it removes it and ends, and
        the run after it installs."""
        with prefix_harness.Display() as display:
            stub = tagged_stub(prefix)
            desktop = start_desktop(prefix, display)
            removal = prefix.start(stub, *args)
            driver = prefix.run(prefix_harness.artifact("tools", "box_driver.exe"),
                                "Ombrix Kelvane", "yes")
            self.assertEqual(driver.code, 0, driver.output)
            self.assertEqual(removal.wait(timeout=180).code, 0)
            self.assertTrue(desktop.running())
            prefix.kill()  # the registry is read once the server has saved it
            self.assertIsNone(prefix.reg_values(UNINSTALL + setting("kProductCode")))
            self.assertEqual(prefix.reg_keys(PACK_RECORD), [])
            self.assertEqual(prefix.run(stub, *args).code, 0)

    def test_kill_and_run_again(self):
        for point in KILL_POINTS:
            with self.subTest(point.name):
                prefix, marker = self.start_prefix(point)
                args = self.command_line(point)
                self.check_killed_state(prefix, point, self.run_until_paused(prefix, marker, args))

                self.assertEqual(prefix.run(prefix_harness.stub(), *args).code, 0)
                if not point.rerun_installs:
                    self.check_left_as_killed(prefix, point)
                    self.remove_and_install_on_a_display(prefix, args)
                self.check_installed(prefix)
                self.check_left_on_disk(prefix)
                prefix.close()


if __name__ == "__main__":
    unittest.main()
