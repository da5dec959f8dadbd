"""The tag tool's Windows build writing under Wine: one copy, a batch, and a
copy stamped in place (OUT is IN), each read back here from the bytes as
the stub reads them and verified with osslsigncode. Windows replaces no file
that is still open and shares the stub as the tool opened it, so these are
the writes whose faults Linux never shows."""

import os
import shutil
import struct
import subprocess
import unittest

import prefix_harness as harness

TAGS = ["AFFILIATEID=4101&AFFILIATEIDFLAGS=.8&TB_ID=1",
        "AFFILIATEID=4102&AFFILIATEIDFLAGS=.16",
        "AFFILIATEID=4103&AFFILIATEIDFLAGS=.32&TB_ID=2&AFFILIATEID=4104"]


def content(path):
    with open(path, "rb") as f:
        return f.read()


def read_tag(path):
    """The tag text as the stub reads it, after checking the layout the tool
    must leave: the certificate table ends the file, its entry's length is
    the directory's size, padded to 8 bytes."""
    data = content(path)
    nt = struct.unpack_from("<I", data, 0x3C)[0]
    table, size = struct.unpack_from("<II", data, nt + 0x98)
    length = struct.unpack_from("<I", data, table)[0]
    if (table + size, length, size % 8) != (len(data), size, 0):
        raise AssertionError("%s: table at %d, %d bytes (entry %d), file %d bytes" % (
            path, table, size, length, len(data)))
    tag_at = table + ((struct.unpack_from(">H", data, table + 10)[0] + 19) & ~7)
    if data[tag_at:tag_at + 4] != b"Gact":
        raise AssertionError("%s: no tag behind the signature" % path)
    text = data[tag_at + 6:tag_at + 6 + struct.unpack_from(">H", data, tag_at + 4)[0]]
    return text.split(b"\0")[0].decode("ascii")


class TagToolTest(unittest.TestCase):
    def setUp(self):
        self.prefix = harness.Prefix(self)
        self.work = os.path.join(self.prefix.path, "tag-tool")
        os.makedirs(self.work)
        self.tool = harness.artifact("tools", "ombrix-tag.exe")
        self.stub = os.path.join(self.work, "OmbrixSetup.exe")
        shutil.copyfile(harness.stub(), self.stub)

    def tag_tool(self, *args):
        return self.prefix.run(self.tool, *[self.prefix.windows_path(a) if os.path.isabs(a)
                                            else a for a in args])

    def run_checked(self, *command):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def assert_stamped(self, path, tag, cert=None):
        self.assertEqual(read_tag(path), tag)
        verified = self.run_checked("osslsigncode", "verify", "-CAfile",
                                    cert or os.environ["OMBRIX_SIGNING_CERT_FILE"], path)
        self.assertNotIn("invalid PE checksum", verified)

    def test_one_copy_and_in_place(self):
        """A copy beside the stub; the stub itself stamped in place, then
        stamped again in place over its tag: each equals the copy the same
        tag gives, and the stub's folder holds nothing else."""
        before = content(self.stub)
        copies = {}
        for tag in TAGS[:2]:
            copy = os.path.join(self.work, "copy-%d.exe" % len(copies))
            result = self.tag_tool("write", "--tag", tag, self.stub, copy)
            self.assertEqual(result.code, 0, result.output)
            self.assert_stamped(copy, tag)
            copies[tag] = content(copy)
        self.assertEqual(content(self.stub), before)
        for tag in TAGS[:2]:
            with self.subTest(tag=tag):
                result = self.tag_tool("write", "--tag", tag, self.stub, self.stub)
                self.assertEqual(result.code, 0, result.output)
                self.assert_stamped(self.stub, tag)
                self.assertEqual(content(self.stub), copies[tag])
        self.assertEqual(sorted(os.listdir(self.work)),
                         ["OmbrixSetup.exe", "copy-0.exe", "copy-1.exe"])

    def test_each_digest_the_signature_may_name(self):
        """The stub signed with SHA-1, SHA-384 and SHA-512 (the build signs
        with SHA-256): CryptoAPI computes the digest the signature names, so
        each copy is written and still verifies."""
        key, cert = (os.path.join(self.work, n) for n in ("key.pem", "cert.pem"))
        self.run_checked("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                         "-subj", "/CN=ombrix-tag digests", "-addext",
                         "extendedKeyUsage=codeSigning", "-keyout", key, "-out", cert)
        unsigned = os.path.join(harness.build_dir(), "OmbrixSetup-unsigned.exe")
        for digest in ("sha1", "sha384", "sha512"):
            with self.subTest(digest=digest):
                signed = os.path.join(self.work, digest + ".exe")
                self.run_checked("osslsigncode", "sign", "-certs", cert, "-key", key, "-h", digest,
                                 "-in", unsigned, "-out", signed)
                copy = os.path.join(self.work, digest + "-copy.exe")
                result = self.tag_tool("write", "--tag", TAGS[0], signed, copy)
                self.assertEqual(result.code, 0, result.output)
                self.assert_stamped(copy, TAGS[0], cert)

    def test_batch(self):
        """Each line's copy carries its own tag and is printed; a batch that
        names the stub itself among its copies is refused, also with
        --force, before anything is written, and the stub is kept."""
        out = os.path.join(self.work, "out")
        os.makedirs(out)
        listing = os.path.join(self.work, "copies.txt")
        names = ["north.exe", "South Two.exe", "east.exe"]
        with open(listing, "w", newline="") as f:
            f.write("".join("%s\t%s\r\n" % pair for pair in zip(names, TAGS)))
        result = self.tag_tool("write", "--batch", listing, "--out-dir", out, self.stub)
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(sorted(os.listdir(out)), sorted(names))
        for name, tag in zip(names, TAGS):
            self.assertIn(self.prefix.windows_path(os.path.join(out, name)), result.output)
            self.assert_stamped(os.path.join(out, name), tag)

        before = content(self.stub)
        with open(listing, "w", newline="") as f:
            f.write("first.exe\t%s\r\nombrixsetup.exe\t%s\r\n" % (TAGS[0], TAGS[1]))
        for options in ([], ["--force"]):
            with self.subTest(options=options):
                result = self.tag_tool("write", "--batch", listing, "--out-dir", self.work,
                                       *options, self.stub)
                self.assertEqual(result.code, 12, result.output)
                self.assertIn("copies.txt:2: ", result.output)
                self.assertIn("itself; not replaced", result.output)
                self.assertEqual(sorted(os.listdir(self.work)),
                                 ["OmbrixSetup.exe", "copies.txt", "out"])
                self.assertEqual(content(self.stub), before)


if __name__ == "__main__":
    unittest.main()
