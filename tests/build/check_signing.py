#!/usr/bin/env python3
"""The signing step (cmake/sign_stub.cmake) in each of its modes, on the
built unsigned stub, each result checked by osslsigncode verify; a failed
signing names the setting to mend and leaves no signed file; a small build
whose signing fails leaves no OmbrixSetup.exe; and the documented signing
outside the build gives the build's own bytes.

Environment: OMBRIX_SOURCE_DIR, OMBRIX_BUILD_DIR (a signed win32 build),
OMBRIX_WORK_DIR (emptied and used)."""

import http.server
import os
import re
import shutil
import subprocess
import tempfile
import threading
import unittest

SOURCE = os.environ.get("OMBRIX_SOURCE_DIR", "")
BUILD = os.environ.get("OMBRIX_BUILD_DIR", "")
WORK = os.environ.get("OMBRIX_WORK_DIR", "")
SIGN_SCRIPT = os.path.join(SOURCE, "cmake", "sign_stub.cmake")
SOFTHSM_MODULE = "/usr/lib/softhsm/libsofthsm2.so"
TOKEN_KEY = "pkcs11:token=ombrix-test;object=signing;type=private"
PASSWORD = "correct horse; battery"
PIN = "4711"


def run(*command, env=None, cwd=None):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          env=env, cwd=cwd, stdin=subprocess.DEVNULL)


def make_certificate(directory, name, *extensions, digest="sha256"):
    """A self-signed certificate and key, name.pem and name-key.pem."""
    cert, key = (os.path.join(directory, name + suffix) for suffix in (".pem", "-key.pem"))
    args = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
            "-" + digest, "-subj", "/CN=Ombrix signing test " + name, "-keyout", key, "-out", cert]
    for extension in extensions:
        args += ["-addext", extension]
    result = run(*args)
    assert result.returncode == 0, result.stdout
    return cert, key


def settings_of(build):
    """The signing settings and build time the build signed with."""
    with open(os.path.join(build, "signing", "settings.cmake"), encoding="utf-8") as f:
        found = dict(re.findall(r"^set\((\w+) \[==\[(.*)\]==\]\)$", f.read(), re.M))
    with open(os.path.join(build, "CMakeFiles", "rules.ninja"), encoding="utf-8") as f:
        rules = f.read()
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
        epoch = re.search(r"-DOMBRIX_SOURCE_DATE_EPOCH=(\d+)", f.read() + rules).group(1)
    return found, epoch


class TimeStampAuthority:
    """An RFC 3161 server on the loopback that answers with openssl ts -reply;
    the path /broken answers 500 instead."""

    def __init__(self, directory):
        self.cert, key = make_certificate(directory, "tsa", "extendedKeyUsage=critical,timeStamping")
        config = os.path.join(directory, "tsa.cnf")
        serial = os.path.join(directory, "tsa-serial")
        with open(serial, "w") as f:
            f.write("01\n")
        with open(config, "w") as f:
            f.write("[tsa]\ndefault_tsa = ombrix\n[ombrix]\nserial = %s\n"
                    "signer_digest = sha256\ndefault_policy = 1.3.6.1.4.1.4711.1\n"
                    "digests = sha1, sha256\naccuracy = secs:1\ness_cert_id_alg = sha256\n"
                    % serial)
        lock = threading.Lock()
        cert = self.cert

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                reply = b""
                if self.path != "/broken":
                    with tempfile.TemporaryDirectory(dir=directory) as scratch, lock:
                        with open(os.path.join(scratch, "query"), "wb") as f:
                            f.write(query)
                        answer = run("openssl", "ts", "-reply", "-config", config,
                                     "-queryfile", os.path.join(scratch, "query"),
                                     "-signer", cert, "-inkey", key,
                                     "-out", os.path.join(scratch, "reply"))
                        if answer.returncode == 0:
                            with open(os.path.join(scratch, "reply"), "rb") as f:
                                reply = f.read()
                self.send_response(200 if reply else 500)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        os.makedirs(WORK)
        cls.work = WORK
        cls.unsigned = os.path.join(BUILD, "OmbrixSetup-unsigned.exe")
        code_signing = ("extendedKeyUsage=codeSigning", "keyUsage=digitalSignature")
        cls.cert, cls.key = make_certificate(WORK, "release", *code_signing)
        cls.sha1_cert, cls.sha1_key = make_certificate(WORK, "sha1", *code_signing, digest="sha1")
        cls.password_file = cls.write("password.txt", PASSWORD + "\n")
        cls.wrong_password_file = cls.write("wrong-password.txt", "not it\n")
        cls.pin_file = cls.write("pin.txt", PIN + "\n")
        cls.encrypted_key = os.path.join(WORK, "release-key-encrypted.pem")
        result = run("openssl", "pkey", "-in", cls.key, "-aes256", "-out", cls.encrypted_key,
                     "-passout", "file:" + cls.password_file)
        assert result.returncode == 0, result.stdout
        cls.pkcs12 = os.path.join(WORK, "release.p12")
        result = run("openssl", "pkcs12", "-export", "-inkey", cls.key, "-in", cls.cert,
                     "-out", cls.pkcs12, "-passout", "file:" + cls.password_file)
        assert result.returncode == 0, result.stdout

        # A SoftHSM2 token of the test's own, holding the release key.
        tokens = os.path.join(WORK, "tokens")
        os.makedirs(tokens)
        cls.env = dict(os.environ, SOFTHSM2_CONF=cls.write(
            "softhsm2.conf", "directories.tokendir = %s\nobjectstore.backend = file\n" % tokens))
        key8 = os.path.join(WORK, "release-key8.pem")
        for command in (["openssl", "pkcs8", "-topk8", "-nocrypt", "-in", cls.key, "-out", key8],
                        ["softhsm2-util", "--init-token", "--free", "--label", "ombrix-test",
                         "--so-pin", "0000", "--pin", PIN],
                        ["softhsm2-util", "--import", key8, "--token", "ombrix-test",
                         "--label", "signing", "--id", "01", "--pin", PIN]):
            result = run(*command, env=cls.env)
            assert result.returncode == 0, result.stdout

        cls.tsa = TimeStampAuthority(WORK)
        with open(cls.cert) as release, open(cls.sha1_cert) as sha1:
            cls.signers = cls.write("signers.pem", release.read() + sha1.read())

    @classmethod
    def tearDownClass(cls):
        cls.tsa.close()

    @classmethod
    def write(cls, name, text):
        path = os.path.join(WORK, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def sign(self, out, **settings):
        args = ["cmake", "-DOMBRIX_SIGNING_INPUT=" + self.unsigned, "-DOMBRIX_SIGNING_OUTPUT=" + out,
                "-DOMBRIX_OSSLSIGNCODE=osslsigncode", "-DOMBRIX_SOURCE_DATE_EPOCH=1325376000"]
        args += ["-DOMBRIX_%s=%s" % (name, value) for name, value in settings.items()]
        return run(*args, "-P", SIGN_SCRIPT, env=self.env)

    def verify(self, exe):
        return run("osslsigncode", "verify", "-CAfile", self.signers, "-TSA-CAfile", self.tsa.cert,
                   "-in", exe)

    def test_signing_modes(self):
        """Each mode signs a copy that verifies with the digests and time
        stamps it asked for; a failure names its setting and leaves no
        signed file, not even the one an earlier signing made."""
        pkcs12 = dict(SIGNING_PKCS12=self.pkcs12, SIGNING_PASSWORD_FILE=self.password_file)
        pkcs11 = dict(SIGNING_PKCS11_MODULE=SOFTHSM_MODULE, SIGNING_PKCS11_KEY=TOKEN_KEY,
                      SIGNING_CERT=self.cert, SIGNING_PASSWORD_FILE=self.pin_file)
        sha1 = dict(SIGNING_SHA1_CERT=self.sha1_cert, SIGNING_SHA1_KEY=self.sha1_key)
        stamped = dict(TIMESTAMP_URL=self.tsa.url)
        # name, settings, digests of the signatures in order (None: the
        # signing fails), time-stamped, the setting a failure names.
        cases = [
            ("encrypted PEM key", dict(SIGNING_CERT=self.cert, SIGNING_KEY=self.encrypted_key,
                                       SIGNING_PASSWORD_FILE=self.password_file),
             ["SHA256"], False, None),
            ("pkcs12", pkcs12, ["SHA256"], False, None),
            ("pkcs12, a password file of Windows line ends",
             dict(pkcs12, SIGNING_PASSWORD_FILE=self.write("crlf.txt", PASSWORD + "\r\n")),
             ["SHA256"], False, None),
            ("pkcs11", pkcs11, ["SHA256"], False, None),
            ("time-stamped", dict(pkcs12, **stamped), ["SHA256"], True, None),
            ("nested", dict(pkcs11, **sha1, **stamped), ["SHA1", "SHA256"], True, None),
            ("wrong password", dict(pkcs12, SIGNING_PASSWORD_FILE=self.wrong_password_file),
             None, False, "OMBRIX_SIGNING_PASSWORD_FILE"),
            ("missing token",
             dict(pkcs11, SIGNING_PKCS11_KEY=TOKEN_KEY.replace("ombrix-test", "absent")),
             None, False, "OMBRIX_SIGNING_PKCS11_KEY"),
            ("wrong PIN", dict(pkcs11, SIGNING_PASSWORD_FILE=self.wrong_password_file),
             None, False, "OMBRIX_SIGNING_PASSWORD_FILE"),
            ("failing time-stamp server", dict(pkcs12, TIMESTAMP_URL=self.tsa.url + "broken"),
             None, False, "OMBRIX_TIMESTAMP_URL"),
            ("no time-stamp server", dict(pkcs12, TIMESTAMP_URL="http://127.0.0.1:1/"),
             None, False, "OMBRIX_TIMESTAMP_URL"),
            ("password file of two lines",
             dict(pkcs12, SIGNING_PASSWORD_FILE=self.write("two.txt", PASSWORD + "\nmore\n")),
             None, False, "OMBRIX_SIGNING_PASSWORD_FILE"),
            ("failing SHA-1 key", dict(pkcs12, **dict(sha1, SIGNING_SHA1_KEY=self.key)),
             None, False, "OMBRIX_SIGNING_SHA1_KEY"),
        ]
        signed = {}
        for name, settings, digests, timestamped, blamed in cases:
            with self.subTest(name):
                out = os.path.join(self.work, name.replace(" ", "-") + ".exe")
                with open(out, "wb") as f:
                    f.write(b"an earlier signing's copy")
                result = self.sign(out, **settings)
                if digests is None:
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertIn(blamed, result.stdout.split("osslsigncode said:")[0])
                    self.assertNotIn(PASSWORD, result.stdout)
                    self.assertEqual([f for f in os.listdir(self.work)
                                      if f.startswith(os.path.basename(out))], [])
                    continue
                self.assertEqual(result.returncode, 0, result.stdout)
                verified = self.verify(out)
                self.assertEqual(verified.returncode, 0, verified.stdout)
                self.assertIn("Number of verified signatures: %d\n" % len(digests), verified.stdout)
                self.assertEqual(re.findall(r"^Message digest algorithm  : (\w+)$", verified.stdout,
                                            re.M), digests)
                self.assertEqual(verified.stdout.count("Timestamp Server Signature verification: ok"),
                                 len(digests) if timestamped else 0, verified.stdout)
                with open(out, "rb") as f:
                    signed[name] = f.read()
        # One key in a PEM file, a container or on a token signs the same bytes.
        same_key = {signed[name] for name in ("pkcs12", "pkcs11", "encrypted PEM key")}
        self.assertEqual(len(same_key), 1, "one key signed different bytes")

    def test_signing_outside_the_build_gives_the_built_bytes(self):
        """osslsigncode sign with the build's key and -time of the build time,
        on OmbrixSetup-unsigned.exe, gives the build's OmbrixSetup.exe."""
        settings, epoch = settings_of(BUILD)
        if settings["OMBRIX_SIGNING_PKCS11_KEY"] or settings["OMBRIX_SIGNING_PKCS12"] \
                or settings["OMBRIX_TIMESTAMP_URL"] or settings["OMBRIX_SIGNING_SHA1_CERT"]:
            self.skipTest("the build signs with a key this check does not hold")
        out = os.path.join(self.work, "outside.exe")
        result = run("osslsigncode", "sign", "-certs", settings["OMBRIX_SIGNING_CERT"],
                     "-key", settings["OMBRIX_SIGNING_KEY"], "-n",
                     settings["OMBRIX_SIGNING_DESCRIPTION"], "-h", "sha256", "-time", epoch,
                     "-in", self.unsigned, "-out", out)
        self.assertEqual(result.returncode, 0, result.stdout)
        with open(out, "rb") as a, open(os.path.join(BUILD, "OmbrixSetup.exe"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "signed outside the build, the bytes differ")

    def test_failed_signing_in_a_build_leaves_no_signed_stub(self):
        """A build whose signing fails (its password file changed after the
        configure step) fails naming the setting and leaves
        OmbrixSetup-unsigned.exe but no OmbrixSetup.exe; with the password
        mended, the next build signs. The password itself reaches neither
        the cache nor a command of the build."""
        project = os.path.join(SOURCE, "tests", "build", "data", "signing-project")
        build = os.path.join(self.work, "small-build")
        password_file = self.write("build-password.txt", PASSWORD + "\n")
        result = run("cmake", "-G", "Ninja", "-S", project, "-B", build,
                     "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(SOURCE, "cmake", "mingw-w64-i686.cmake"),
                     "-DOMBRIX_SOURCE_DIR=" + SOURCE, "-DOMBRIX_SIGNING_PKCS12=" + self.pkcs12,
                     "-DOMBRIX_SIGNING_PASSWORD_FILE=" + password_file,
                     env=dict(self.env, SOURCE_DATE_EPOCH="1325376000"))
        self.assertEqual(result.returncode, 0, result.stdout)
        for name in ("CMakeCache.txt", "build.ninja", os.path.join("signing", "settings.cmake")):
            with open(os.path.join(build, name), encoding="utf-8") as f:
                self.assertNotIn(PASSWORD, f.read(), name)
        signed = os.path.join(build, "OmbrixSetup.exe")
        for password, builds in (("not it", False), (PASSWORD, True)):
            self.write("build-password.txt", password + "\n")
            result = run("cmake", "--build", build)
            self.assertEqual(result.returncode == 0, builds, result.stdout)
            self.assertTrue(os.path.exists(os.path.join(build, "OmbrixSetup-unsigned.exe")))
            self.assertEqual(os.path.exists(signed), builds)
            if not builds:
                self.assertIn("OMBRIX_SIGNING_PASSWORD_FILE", result.stdout)
        verified = self.verify(signed)
        self.assertEqual(verified.returncode, 0, verified.stdout)

if __name__ == "__main__":
    unittest.main()
