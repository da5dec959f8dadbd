"""The machine-identifier library under Wine: the identifier is the hash of
the machine's own facts, stable on one machine, different on another, and the
database file it is given records it."""

import hashlib
import os
import unittest

import prefix_harness as harness


def expected_id(p):
    """The identifier recomputed from the prefix's MachineGuid (in the 64-bit
    view, where Windows keeps it and the library reads it), system volume
    serial number and computer name."""
    guid = p.reg_get("HKLM\\Software\\Microsoft\\Cryptography", "MachineGuid", view=64)
    serial = p.wine_match(r"Serial.* ([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})$", "cmd", "/c", "vol", "c:")
    name = p.wine_match(r"^(\S+)$", "cmd", "/c", "echo %COMPUTERNAME%").group(1)
    text = "kezreplib/1\n%s\n%s%s\n%s" % (guid, serial.group(1), serial.group(2), name)
    return hashlib.sha256(text.encode("utf-8")).hexdigest()[:32]


class ProbeValues(dict):
    """The probe's first value of each name; a name it did not print fails
    the test with its output."""

    def __init__(self, output):
        super().__init__()
        self.output = output
        for line in output.splitlines():
            key, sep, value = line.partition("=")
            if sep and key not in self:
                self[key] = value

    def __missing__(self, key):
        raise AssertionError("kezreplib_probe printed no %s=; its output: %r" % (key, self.output))


def probe(p, database="C:\\kezreplib.db"):
    result = p.run(harness.artifact("tools", "kezreplib_probe.exe"),
                   p.windows_path(harness.artifact("tools", "kezreplib.dll")), database)
    return result, ProbeValues(result.output)


class MachineIdLibraryTest(unittest.TestCase):
    def test_identifier_is_hash_of_machine_facts_and_recorded(self):
        p = harness.Prefix(self)
        result, v = probe(p)
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(v["before-init"], "8000ffff", "no identifier before the initialization")
        self.assertEqual((v["init"], v["get1"], v["get2"]), ("00000000",) * 3, result.output)
        self.assertEqual(v["id1"], expected_id(p))
        self.assertEqual(v["id2"], v["id1"])
        self.assertEqual(v["machine-id"], v["id1"])
        self.assertEqual((v["product"], v["version"], v["calls"]),
                         ("obk2012", "12.0.1042.7", "2"))
        # The database keeps counting across uses.
        _, again = probe(p)
        self.assertEqual(again["id1"], v["id1"])
        self.assertEqual(again["calls"], "4")

    def test_identifier_differs_on_another_machine(self):
        first = harness.Prefix(self, "machine-a")
        second = harness.Prefix(self, "machine-b")
        second.reg_set("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Cryptography", "MachineGuid",
                       "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", view=64)
        _, a = probe(first)
        _, b = probe(second)
        self.assertRegex(a["id1"], "^[0-9a-f]{32}$")
        self.assertNotEqual(a["id1"], b["id1"])
        self.assertEqual(b["id1"], expected_id(second))

    def test_unwritable_database_fails_initialization(self):
        p = harness.Prefix(self)
        os.makedirs(os.path.join(p.drive_c, "locked.db"))
        result, v = probe(p, "C:\\locked.db")
        self.assertEqual(v["init"], "80004005", result.output)
        self.assertEqual(v["get1"], "8000ffff")
        self.assertEqual(v["id1"], "")


if __name__ == "__main__":
    unittest.main()
