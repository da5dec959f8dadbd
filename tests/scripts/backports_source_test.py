"""The backports entry scripts/setup adds is on the mirror of the machine's own
Debian entry, whichever way that entry is written."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scripts"))
import backports_source  # noqa: E402

KEY = "/usr/share/keyrings/debian-archive-keyring.gpg"
DEB822 = """Types: deb
URIs: http://mirror.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: %s

Types: deb deb-src
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: %s
""" % (KEY, KEY)

ROWS = [
    # (file name, text, mirror or None, Signed-By or None)
    ("sources.list.d/debian.sources", DEB822, "http://mirror.example/debian", KEY),
    ("sources.list", "# deb http://old.example/debian bookworm main\n"
     "deb [arch=amd64 signed-by=%s] http://one.example/debian bookworm main contrib\n" % KEY,
     "http://one.example/debian", KEY),
    ("sources.list", "deb http://plain.example/debian/ bookworm main\n",
     "http://plain.example/debian/", None),
    ("sources.list.d/debian.sources", DEB822.replace("Types: deb deb-src", "Enabled: no\nTypes: deb"),
     None, None),
    ("sources.list", "deb http://other.example/debian trixie main\n", None, None),
]


class BackportsSourceTest(unittest.TestCase):
    def test_the_entry_follows_the_machines_debian_entry(self):
        for name, text, mirror, key in ROWS:
            with self.subTest(name=name, text=text), tempfile.TemporaryDirectory() as apt:
                os.makedirs(os.path.join(apt, "sources.list.d"))
                with open(os.path.join(apt, name), "w") as f:
                    f.write(text)
                entry, why = backports_source.backports_entry(apt, "bookworm")
                if mirror is None:
                    self.assertIsNone(entry)
                    self.assertIn("bookworm", why)
                    continue
                fields = dict(line.split(": ", 1) for line in entry.strip().split("\n"))
                self.assertEqual(fields["URIs"], mirror)
                self.assertEqual(fields["Suites"], "bookworm-backports")
                self.assertEqual(fields["Types"], "deb")
                self.assertEqual(fields.get("Signed-By"), key)


if __name__ == "__main__":
    unittest.main()
