"""A dual-signed stub (a SHA-1 signature first, the SHA-256 one nested in
it), stamped with ombrix-tag: the copy verifies with both signatures, and
the stub started from it hands its tag to the base package."""

import os
import re
import subprocess
import unittest

import prefix_harness as harness
import test_affiliate as affiliate

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TAG = "AFFILIATEID=3003&AFFILIATEIDFLAGS=.32&TB_ID=2"


def build_signing_settings():
    with open(os.path.join(harness.build_dir(), "signing", "settings.cmake"),
              encoding="utf-8") as f:
        return dict(re.findall(r"^set\((\w+) \[==\[(.*)\]==\]\)$", f.read(), re.M))


class DualSignedTest(unittest.TestCase):
    def setUp(self):
        self.prefix = harness.Prefix(self)
        self.work = os.path.join(self.prefix.path, "dual")
        os.makedirs(self.work)

    def run_checked(self, *command):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def test_stamped_dual_signed_copy_passes_its_tag(self):
        settings = build_signing_settings()
        if not settings.get("OMBRIX_SIGNING_KEY") or settings.get("OMBRIX_SIGNING_SHA1_CERT"):
            self.skipTest("the build signs with a key this test does not hold")
        sha1_cert, sha1_key = (os.path.join(self.work, n) for n in ("sha1.pem", "sha1-key.pem"))
        self.run_checked("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                         "-sha1", "-subj", "/CN=Ombrix SHA-1 test", "-addext",
                         "extendedKeyUsage=codeSigning", "-keyout", sha1_key, "-out", sha1_cert)
        dual = os.path.join(self.work, "dual.exe")
        self.run_checked("cmake", "-DOMBRIX_SIGNING_INPUT=" + os.path.join(
                             harness.build_dir(), "OmbrixSetup-unsigned.exe"),
                         "-DOMBRIX_SIGNING_OUTPUT=" + dual, "-DOMBRIX_OSSLSIGNCODE=osslsigncode",
                         "-DOMBRIX_SOURCE_DATE_EPOCH=1325376000",
                         "-DOMBRIX_SIGNING_CERT=" + settings["OMBRIX_SIGNING_CERT"],
                         "-DOMBRIX_SIGNING_KEY=" + settings["OMBRIX_SIGNING_KEY"],
                         "-DOMBRIX_SIGNING_SHA1_CERT=" + sha1_cert,
                         "-DOMBRIX_SIGNING_SHA1_KEY=" + sha1_key,
                         "-P", os.path.join(SOURCE, "cmake", "sign_stub.cmake"))

        stamped = os.path.join(self.work, "OmbrixSetup.exe")
        tool = harness.artifact("tools", "ombrix-tag.exe")
        win = self.prefix.windows_path
        result = self.prefix.run(tool, "write", "--tag", TAG, win(dual), win(stamped))
        self.assertEqual(result.code, 0, result.output)
        result = self.prefix.run(tool, "read", win(stamped))
        self.assertIn(TAG + "\n", result.output)
        signers = os.path.join(self.work, "signers.pem")
        with open(signers, "w") as out, open(os.environ["OMBRIX_SIGNING_CERT_FILE"]) as a, \
                open(sha1_cert) as b:
            out.write(a.read() + b.read())
        verified = self.run_checked("osslsigncode", "verify", "-CAfile", signers, "-in", stamped)
        self.assertIn("Number of verified signatures: 2\n", verified)
        self.assertEqual(re.findall(r"^Message digest algorithm  : (\w+)$", verified, re.M),
                         ["SHA1", "SHA256"])

        run = affiliate.run_traced(self.prefix, stamped, "/silent")
        self.assertEqual((run.code, run.boxes), (0, []))
        base = [props for _, props in run.installs if "USERDEFINST=" in props]
        self.assertEqual(len(base), 1, run.installs)
        self.assertIn("USERDEFINST=0 AFFILIATEID=3003 AFFILIATEIDFLAGS=#32 TB_ID=2", base[0])
        received = self.prefix.reg_values(r"HKLM\Software\OmbrixTest\BasePackage")
        self.assertEqual((received["affiliateid"], received["affiliateidflags"]),
                         ("3003", "#32"))


if __name__ == "__main__":
    unittest.main()
