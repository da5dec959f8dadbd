"""The help and feedback links as the real platform builds and opens them
under Wine: each parameter checked against the prefix's registry and
machine, the registry values the collection writes, and the machine
identifier library written out once and gone with the process."""

import base64
import os
import re
import unittest

import prefix_harness as harness
from test_machine_id import expected_id

LINK_HOST = "https://link.ombrix.example"
VERSION_KEY = "HKEY_LOCAL_MACHINE\\Software\\Ombrix\\Kelvane\\12.0"
SESSIONS = "HKEY_LOCAL_MACHINE\\Software\\Ombrix\\Kelvane\\SIDData"
PARAMETER_ORDER = ["os_ver", "os_x64", "os_sp", "os_id", "os_suite", "os_syslang", "os_ulang",
                   "os_ucountry", "ob_version", "ob_lang", "ob_ighash", "ob_product", "ob_appid",
                   "x-sid", "ob_sids", "ob_ind", "ob_dod", "ob_tab", "ob_tbar", "ob_mid"]


def parse(link):
    """(path with target, [(name, value)]) of a recorded link, the values as
    the stub escaped them."""
    head, _, query = link.partition("&")
    return head, [tuple(pair.split("=", 1)) for pair in query.split("&")]


def mid_of(machine_id):
    return base64.urlsafe_b64encode(machine_id.encode()).decode().replace("=", "~")


def temp_folders(p):
    """The user's temporary folder and the Windows temporary folder, which
    holds the elevated run's own folders."""
    return [p.user_temp(), p.linux_path("C:\\windows\\Temp")]


def temp_files(p):
    """The files in the temporary folders and in the run's own folders there."""
    files = []
    for temp in temp_folders(p):
        for name in os.listdir(temp):
            path = os.path.join(temp, name)
            if os.path.isdir(path) and re.match(r"(?i)ob[0-9a-f]{4}$", name):
                files += [os.path.join(path, inner) for inner in os.listdir(path)]
            elif os.path.isfile(path):
                files.append(path)
    return files


class LinksTest(unittest.TestCase):
    def probe(self, p, *args):
        result = p.run(harness.artifact("tools", "links_probe.exe"), *args)
        self.assertEqual(result.code, 0, result.output)
        return result

    def assert_no_leftovers(self, p):
        left = [os.path.basename(f) for f in temp_files(p)
                if re.match(r"(?i)(obm|rep).*\.tmp$", os.path.basename(f))]
        self.assertEqual(left, [], "library and databases are gone with the process")

    def test_install_help_link_parameter_by_parameter(self):
        p = harness.Prefix(self)
        p.record_browser()
        p.reg_import(
            "[HKEY_LOCAL_MACHINE\\Software\\Ombrix\\Setup]\n"
            "@=\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"\n\n"
            "[%s]\n\"CurRIT\"=dword:00000005\n\n"
            "[%s\\1]\n\"Install\"=\"2012-05-04 10:11:12\"\n\"Download\"=\"2012-05-03 09:08:07\"\n"
            "\"tbar\"=\"70-1-3\"\n\n"
            "[%s\\a]\n\"x-sid\"=\"1_obk2012x_xx-xx_a\"\n\n"
            "[%s\\obk2011aid7]\n" % (VERSION_KEY, SESSIONS, SESSIONS, SESSIONS))
        self.probe(p, "help", "2", "1603", "de-DE", "-")
        links = p.links(expect=1)
        self.assertEqual(len(links), 1, links)
        head, params = parse(links[0])
        self.assertEqual(head, LINK_HOST + "/link/?target=installhelp")
        names = [name for name, _ in params]
        self.assertEqual(names[:3], ["errorcode", "ob_wi", "action"], "no ob_cr without reason")
        self.assertEqual(names[3:], [n for n in PARAMETER_ORDER if n in names[3:]])
        v = dict(params)
        self.assertEqual((v["errorcode"], v["ob_wi"], v["action"]), ("1603", "0", "2"))
        # Wine's defaults: Windows 7 SP1, the prefix's architecture.
        self.assertEqual((v["os_ver"], v["os_x64"], v["os_sp"]),
                         ("6.1.7601", harness.os_x64(), "1.0"))
        self.assertRegex(v["os_id"], r"^\d+$")
        self.assertRegex(v["os_suite"], r"^\d+$")
        self.assertRegex(v["os_syslang"], r"^[a-z]{2}-[A-Z]{2}$")
        self.assertRegex(v["os_ulang"], r"^[a-z]{2}-[A-Z]{2}$")
        self.assertRegex(v["os_ucountry"], r"^[A-Z]{2}$")
        self.assertEqual(v["ob_version"], "12.0.1042.7")
        self.assertEqual(v["ob_lang"], "de-DE")
        self.assertEqual(v["ob_ighash"], "ABEiM0RVZneImaq7zN3u_w~~")
        self.assertEqual(v["ob_product"], "obk2012")
        self.assertNotIn("ob_appid", v)
        self.assertEqual(v["x-sid"], "1%5fobk2012x%5fde-de%5f1")
        self.assertEqual(sorted(v["ob_sids"].split("%7c")),
                         ["1%5fobk2012x%5fde-de%5f1", "1%5fobk2012x%5fxx-xx%5fa", "obk2011aid7"])
        self.assertEqual(v["ob_ind"], "2012-05-04%2010%3a11%3a12")
        self.assertEqual(v["ob_dod"], "2012-05-03%2009%3a08%3a07")
        self.assertEqual(v["ob_tab"], "ovr2%5f5")
        self.assertEqual(v["ob_tbar"], "NzAtMS0z")
        self.assertEqual(v["ob_mid"], mid_of(expected_id(p)))
        # What the collection keeps in the registry.
        self.assertEqual(p.reg_get(SESSIONS + "\\1", "x-sid"), "1_obk2012x_de-DE_1")
        self.assertEqual(p.reg_get(VERSION_KEY, "MID"), v["ob_mid"])
        self.assert_no_leftovers(p)

    def test_pages_of_one_run_share_one_written_out_library(self):
        p = harness.Prefix(self)
        p.record_browser()
        p.reg_import("[%s]\n\"UILanguage\"=\"ja-JP\"\n" % VERSION_KEY)
        result = self.probe(p, "wi=nodialog", "sid=77", "help", "1", "1602", "fr-FR", "wi",
                            "help", "1", "0", "fr-FR", "-", "upgrade", "10", "with",
                            "upgrade", "8", "with")
        self.assertIn("upgrade=1\n", result.output)
        self.assertIn("upgrade=0\n", result.output, "no page before the 2010 generation")
        self.assertIn("library-present=1\n", result.output, "kept while the process runs")
        links = p.links(expect=3)
        self.assertEqual(len(links), 3, links)
        # Each page starts its own handler process, so the records may land in
        # any order: tell the three pages apart by what they carry.
        pages = sorted(((parse(link)[0], dict(parse(link)[1])) for link in links),
                       key=lambda page: page[0])
        self.assertEqual([head for head, _ in pages],
                         [LINK_HOST + "/link/?target=cancelationduringupgrade"] +
                         [LINK_HOST + "/link/?target=installhelp"] * 2)
        upgrade = pages[0][1]
        first, success = sorted((page[1] for page in pages[1:]),
                                key=lambda v: v["errorcode"], reverse=True)
        self.assertEqual((first["errorcode"], first["ob_cr"], first["ob_wi"], first["action"]),
                         ("1602", "wi", "3", "1"))
        self.assertEqual(first["ob_lang"], "fr-FR")
        self.assertEqual(first["x-sid"], "1%5fobk2012x%5ffr-fr%5f77")
        self.assertEqual((success["errorcode"], success["ob_lang"]), ("0", "ja-JP"),
                         "after a success the product's stored language")
        self.assertEqual(upgrade["uninstalledversion"], "10")
        self.assertNotIn("errorcode", upgrade)
        self.assertEqual(upgrade["ob_lang"], "ja-JP")
        mid = mid_of(expected_id(p))
        self.assertEqual([first["ob_mid"], success["ob_mid"], upgrade["ob_mid"]], [mid] * 3)
        self.assertEqual(p.reg_get(VERSION_KEY, "MID"), mid)
        self.assert_no_leftovers(p)

    def test_start_up_collection_of_the_stub_records_x_sid_and_mid(self):
        p = harness.Prefix(self)
        p.reg_set(VERSION_KEY, "UILanguage", "it-IT")
        result = p.run(harness.stub(), "/silent", timeout=600)
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(p.reg_get(SESSIONS + "\\1", "x-sid"), "1_obk2012x_it-IT_1")
        self.assertEqual(p.reg_get(VERSION_KEY, "MID"), mid_of(expected_id(p)))
        with open(harness.artifact("tools", "kezreplib.dll"), "rb") as f:
            library = f.read()
        for path in temp_files(p):
            with open(path, "rb") as f:
                self.assertNotEqual(f.read(), library, "the written-out library is gone: " + path)
        self.assertEqual([f for f in temp_files(p) if os.path.basename(f).lower().startswith("rep")],
                         [])

    # With its manifest's supportedOS entries the stub is told the true version
    # of Windows 8.1 and 10 (not 6.2, as a program without them is), and its
    # links carry it.
    def test_true_version_on_windows_8_1_and_10(self):
        for version, os_ver in (("win81", r"6\.3\.9600"), ("win10", r"10\.0\.\d+")):
            with self.subTest(version=version):
                p = harness.Prefix(self, version)
                p.record_browser()
                p.set_windows_version(version)
                result = p.run(harness.stub(), "/noui", "/kez0", "/language", "de-DE",
                               timeout=600)
                self.assertEqual(result.code, 0, result.output)
                v = dict(parse(p.links(expect=1)[0])[1])
                self.assertRegex(v["os_ver"], "^%s$" % os_ver)
                self.assertRegex(v["os_id"], r"^\d+$")
                self.assertEqual(v["os_x64"], harness.os_x64())

    def test_windows_xp_edition(self):
        p = harness.Prefix(self)
        p.record_browser()
        version = p.set_windows_version("winxp")
        self.probe(p, "help", "1", "1602", "-", "xp")
        v = dict(parse(p.links(expect=1)[0])[1])
        self.assertEqual(v["ob_cr"], "xp")
        # XP x64 is Windows Server 2003's code (5.2), a workstation all the same.
        self.assertEqual((v["os_ver"], v["os_sp"], v["os_x64"]),
                         {"winxp": ("5.1.2600", "3.0", "0"),
                          "winxp64": ("5.2.3790", "2.0", "1")}[version])
        edition = "1" if int(v["os_suite"]) & 0x200 else "4"
        self.assertEqual(v["os_id"], edition)
        self.assertNotIn("ob_lang", v)


if __name__ == "__main__":
    unittest.main()
