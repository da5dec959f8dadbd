"""The elevated stub on machines whose TEMP, AppData or ProgramData is laid
out as enterprises lay them out: each installs, with the package written
once, and nothing of the stub's lands in the user's temporary folder."""

import os
import re
import shutil
import unittest

import package_copies
import prefix_harness as harness

BASE_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\BasePackage"
SHELL_FOLDERS = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer"


def setting(name):
    """A constant of the build's generated settings header."""
    header = harness.artifact("generated", "ombrix", "build_settings.h")
    with open(header, encoding="utf-8") as f:
        return re.search(r"\b%s = u\"([^\"]*)\"" % name, f.read()).group(1)


class ElevatedFoldersTest(unittest.TestCase):
    def setUp(self):
        self.prefix = harness.Prefix(self)
        self.user_folder = os.path.dirname(self.prefix.user_temp())

    def share(self, server, name):
        """A UNC share \\\\server\\name of a new folder in drive C: its Linux path."""
        target = os.path.join(self.prefix.drive_c, "shares", name)
        os.makedirs(target)
        unc = os.path.join(self.prefix.path, "dosdevices", "unc", server.lower())
        os.makedirs(unc, exist_ok=True)
        os.symlink(target, os.path.join(unc, name.lower()))
        return target

    def use_temp(self, windows_path):
        for name in ("TEMP", "TMP"):
            self.prefix.reg_set("HKEY_CURRENT_USER\\Environment", name, windows_path)

    def installs_once(self, temp=None):
        """Runs the stub elevated and unattended: it installs, the base
        package lies in one file, and the user's TEMP (its Linux path, when
        the test set one) holds nothing of the stub's. Returns that file."""
        result = self.prefix.run(harness.stub(), "/silent")
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(self.prefix.reg_get(BASE_RECORD, "LANGSTRING"), "silent")
        copies = package_copies.package_copies(self.prefix)
        self.assertEqual(len(copies), 1, copies)
        if temp is not None:
            self.assertEqual([n for n in os.listdir(temp) if n.upper().startswith("OB")], [])
        return copies[0]

    def machine_cache(self, program_data):
        return os.path.join(program_data, setting("kProductCode"),
                            setting("kCacheFileBaseName") + ".msi")

    def test_temp_as_unc(self):
        temp = os.path.join(self.share("SERVER", "Share"), "Temp")
        os.makedirs(temp)
        self.use_temp("\\\\SERVER\\Share\\Temp")
        self.installs_once(temp)

    def test_temp_on_a_network_drive(self):
        target = os.path.join(self.prefix.drive_c, "network-drive")
        temp = os.path.join(target, "Temp")
        os.makedirs(temp)
        os.symlink(target, os.path.join(self.prefix.path, "dosdevices", "n:"))
        self.prefix.reg_set("HKEY_LOCAL_MACHINE\\Software\\Wine\\Drives", "n:", "network")
        self.use_temp("N:\\Temp")
        self.installs_once(temp)

    def test_temp_through_a_link(self):
        real = os.path.join(self.user_folder, "RealTemp")
        os.makedirs(real)
        os.symlink(real, os.path.join(self.user_folder, "LinkedTemp"))
        self.use_temp(self.prefix.windows_path(self.user_folder) + "\\LinkedTemp")
        self.installs_once(real)

    def test_temp_in_its_short_form(self):
        temp = os.path.join(self.user_folder, "Temporary Files Of Mine")
        os.makedirs(temp)
        short = self.prefix.wine_match(r"^(\S*~\S*)$", "winepath", "-s",
                                       self.prefix.windows_path(temp)).group(1)
        self.use_temp(short.rstrip("\\"))
        self.installs_once(temp)

    # The longest TEMP in which the platform still names files: MAX_PATH - 14
    # characters with the backslash GetTempPathW adds.
    def test_longest_temp(self):
        windows = "C:\\" + "t" * 120 + "\\" + "u" * (245 - 124)
        self.assertEqual(len(windows) + 1, 260 - 14)
        temp = self.prefix.linux_path(windows)
        os.makedirs(temp)
        self.use_temp(windows)
        self.installs_once(temp)

    def moved_aside(self, program_data):
        """What the run moved aside from the machine folder's name: its Linux path."""
        code = setting("kProductCode")
        aside = [n for n in os.listdir(program_data)
                 if re.fullmatch(re.escape(code) + r"\.old-[0-9A-F]{4}", n, re.IGNORECASE)]
        self.assertEqual(len(aside), 1, os.listdir(program_data))
        return os.path.join(program_data, aside[0])

    # A file where the machine's cache folder goes (odd, but harmless) is
    # moved aside as it is and the folder made anew; with AppData on a share
    # the share is not written either.
    def test_appdata_on_a_share_with_a_file_at_the_machine_folder(self):
        roaming = os.path.join(self.share("SERVER", "Profiles"), "Roaming")
        os.makedirs(roaming)
        for key in ("User Shell Folders", "Shell Folders"):
            self.prefix.reg_set(SHELL_FOLDERS + "\\" + key, "AppData", "\\\\SERVER\\Profiles\\Roaming")
        program_data = self.prefix.linux_path("C:\\ProgramData")
        with open(os.path.join(program_data, setting("kProductCode")), "wb") as f:
            f.write(b"not a folder")
        self.assertEqual(self.installs_once(), self.machine_cache(program_data))
        with open(self.moved_aside(program_data), "rb") as f:
            self.assertEqual(f.read(), b"not a folder")
        self.assertEqual(os.listdir(roaming), [])

    # A cache folder that this run did not make (an earlier release's, with
    # whatever access list it got) is not adopted: it is moved aside with
    # what it holds, and the package goes to a folder made anew.
    def test_machine_folder_made_before_the_run(self):
        program_data = self.prefix.linux_path("C:\\ProgramData")
        found = os.path.join(program_data, setting("kProductCode"))
        os.makedirs(found)
        earlier = setting("kCacheFileBaseName") + ".msi"
        with open(os.path.join(found, earlier), "wb") as f:
            f.write(b"an earlier release's package")
        self.assertEqual(self.installs_once(), self.machine_cache(program_data))
        with open(os.path.join(self.moved_aside(program_data), earlier), "rb") as f:
            self.assertEqual(f.read(), b"an earlier release's package")

    def test_program_data_through_a_link(self):
        program_data = self.prefix.linux_path("C:\\ProgramData")
        real = program_data + "-real"
        shutil.move(program_data, real)
        os.symlink(real, program_data)
        self.assertEqual(self.installs_once(), self.machine_cache(real))


if __name__ == "__main__":
    unittest.main()
