#!/usr/bin/env python3
"""check_release_configure.py SOURCE-DIR SAMPLES-DIR WORK-DIR: a release
engineer's configure call carries exactly the packages and programs it names,
warns about every file of the pack folder that is no pack, sums up what it
builds, and refuses, saying what to change, every configuration the stub
cannot work with."""

import os
import re
import shutil
import subprocess
import sys

TAGS = ("da-DK de-DE en-GB en-US es-ES fr-FR it-IT ja-JP ko-KR nl-NL pl-PL pt-BR ru-RU "
        "zh-CN zh-TW")


def configure(source, build, *definitions):
    shutil.rmtree(build, ignore_errors=True)
    proc = subprocess.run(["cmake", "--preset", "win32", "-S", source, "-B", build]
                          + ["-D" + d for d in definitions],
                          cwd=source, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    # CMake wraps its messages; the checks read them as one line.
    return proc.returncode, re.sub(r"\s+", " ", proc.stdout)


def carried(build):
    with open(os.path.join(build, "packages", "packages.rc"), encoding="utf-8") as f:
        return dict(re.findall(r'^(\w+) RCDATA "([^"]+)"$', f.read(), re.M))


def pack_folder(work, samples, name, packs):
    """A folder of packs: {file name: sample pack's tag}."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for file_name, tag in packs.items():
        shutil.copy(os.path.join(samples, "language-packs", tag + ".msi"),
                    os.path.join(folder, file_name))
    return folder


def main(source, samples, work):
    source, samples, work = (os.path.abspath(p) for p in (source, samples, work))
    failures = []

    def check(condition, what, output=""):
        if not condition:
            failures.append(what + ("\n" + output[-3000:] if output else ""))

    os.makedirs(work, exist_ok=True)
    packs = pack_folder(work, samples, "packs",
                        {"en-US.msi": "en-US", "FR-fr.msi": "fr-FR", "German.msi": "de-DE"})
    with open(os.path.join(packs, "notes.txt"), "w") as f:
        f.write("not a pack\n")
    os.makedirs(os.path.join(packs, "old"))
    toolbar = os.path.join(work, "toolbar.exe")
    library = os.path.join(work, "kezreplib.dll")
    for path in (toolbar, library):
        with open(path, "wb") as f:
            f.write(b"MZ" + os.path.basename(path).encode())
    base = os.path.join(samples, "test", "base-lower-build.msi")
    with open(os.path.join(source, "cmake", "settings.cmake"), encoding="utf-8") as f:
        settings = f.read()
    version = re.search(r'OMBRIX_PRODUCT_VERSION "(\d+)\.(\d+)\.(\d+)\.(\d+)"', settings)
    code = re.search(r'OMBRIX_PRODUCT_CODE "(\{[^}]+\})"', settings).group(1)
    lower = "%s.%s.%d.%s" % (version.group(1), version.group(2), int(version.group(3)) - 1,
                             version.group(4))
    programs = ["OMBRIX_TOOLBAR_INSTALLER=" + toolbar, "OMBRIX_MACHINE_ID_LIBRARY=" + library]
    release = ["OMBRIX_PRODUCT_VERSION=" + lower, "OMBRIX_BASE_PACKAGE=" + base,
               "OMBRIX_LANGUAGE_PACKS=" + packs] + programs
    build = os.path.join(work, "release")

    status, out = configure(source, build, *release)
    check(status == 0, "a matching release configuration fails", out)
    if status == 0:
        expected = {"MSI": base, "OBLANGPACK_EN_US": os.path.join(packs, "en-US.msi"),
                    "OBLANGPACK_FR_FR": os.path.join(packs, "FR-fr.msi"),
                    "KEZ_TOOLBAR": toolbar, "KEZREPLIB_DLL": library}
        check(carried(build) == expected, "carried %r, not %r" % (carried(build), expected))
        for name in ("German.msi", "notes.txt", "old"):
            check("OMBRIX_LANGUAGE_PACKS: %s is not a language pack (ll-CC.msi" % name in out,
                  "no warning for %s" % name, out)
        check("stand-in" not in out, "stand-ins named though the release names its programs", out)
        summary = "OmbrixSetup.exe: version %s, product code %s languages: en-US fr-FR link host: " \
                  "https://link.ombrix.example signed with the test certificate" % (lower, code)
        check(summary in out, "no summary: " + summary, out)

    status, out = configure(source, build, *release[:3])
    check(status == 0 and re.search(r"test stand-ins.*ombrix_toolbar_standin as KEZ_TOOLBAR "
                                    r"\(set OMBRIX_TOOLBAR_INSTALLER\); kezreplib as "
                                    r"KEZREPLIB_DLL \(set OMBRIX_MACHINE_ID_LIBRARY\)", out),
          "the carried stand-ins are not named", out)

    pkcs12 = os.path.join(work, "signing.p12")
    password = os.path.join(work, "password.txt")
    with open(password, "w") as f:
        f.write("not the password\n")
    key, cert = os.path.join(work, "key.pem"), os.path.join(work, "cert.pem")
    for command in (["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                     "-subj", "/CN=Ombrix configure test", "-keyout", key, "-out", cert],
                    ["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", pkcs12,
                     "-passout", "pass:the password"]):
        subprocess.run(command, check=True, capture_output=True)

    # name, definitions beyond the release's, the pack folder, what the message must say
    refusals = [
        ("a base package of another version", ["OMBRIX_PRODUCT_VERSION=" + ".".join(version.groups())],
         packs, ["set OMBRIX_PRODUCT_CODE and OMBRIX_PRODUCT_VERSION to them"]),
        ("a product major other than 12", ["OMBRIX_PRODUCT_VERSION=13.0.1042.7"], packs,
         ["OMBRIX_PRODUCT_VERSION 13.0.1042.7 has major 13",
          "set OMBRIX_PRODUCT_VERSION to 12.x.y.z"]),
        ("a pack folder without packs", [], pack_folder(work, samples, "no-packs", {}),
         ["OMBRIX_LANGUAGE_PACKS: no ll-CC.msi in"]),
        ("a pack of a language outside the table", [],
         pack_folder(work, samples, "swedish", {"en-US.msi": "en-US", "sv-SE.msi": "de-DE"}),
         ["sv-SE.msi is a pack of sv-SE, which the setup program never offers; it speaks only "
          + TAGS, "Remove sv-SE.msi"]),
        ("a pack under another language's code", [],
         pack_folder(work, samples, "mixed-up", {"it-IT.msi": "de-DE"}),
         ["it-IT.msi has product code", "(the code of de-DE), but it-IT's code, number 7 of "
          "OMBRIX_LANGUAGE_PACK_PRODUCT_CODES", "Set number 7 of OMBRIX_LANGUAGE_PACK_PRODUCT_CODES"]),
        ("a PKCS#12 container the password does not open",
         ["OMBRIX_SIGNING_PKCS12=" + pkcs12, "OMBRIX_SIGNING_PASSWORD_FILE=" + password], packs,
         ["could not be opened with the password of OMBRIX_SIGNING_PASSWORD_FILE"]),
        ("a token key without its certificate",
         ["OMBRIX_SIGNING_PKCS11_MODULE=" + pkcs12, "OMBRIX_SIGNING_PKCS11_KEY=pkcs11:object=x"],
         packs, ["needs OMBRIX_SIGNING_PKCS11_MODULE", "OMBRIX_SIGNING_CERT (its PEM certificate)"]),
        ("a time-stamp server that is no address", ["OMBRIX_TIMESTAMP_URL=timestamp.example"],
         packs, ["OMBRIX_TIMESTAMP_URL must be an http:// or https:// address"]),
    ]
    for name, definitions, folder, messages in refusals:
        status, out = configure(source, build, *(release[:2] + ["OMBRIX_LANGUAGE_PACKS=" + folder]
                                                 + programs + definitions))
        check(status != 0, "accepted: " + name, out)
        for message in messages:
            check(message in out, "%s: no '%s'" % (name, message), out)

    shutil.rmtree(build, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
