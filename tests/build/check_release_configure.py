#!/usr/bin/env python3
"""check_release_configure.py SOURCE-DIR SAMPLES-DIR WORK-DIR: a release
engineer's configure call carries exactly the packages and programs it names,
and refuses a base package whose product code or version differs from the
settings, or a language-pack folder without packs."""

import os
import re
import shutil
import subprocess
import sys


def configure(source, build, *definitions):
    shutil.rmtree(build, ignore_errors=True)
    proc = subprocess.run(["cmake", "--preset", "win32", "-S", source, "-B", build]
                          + ["-D" + d for d in definitions],
                          cwd=source, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return proc.returncode, proc.stdout


def carried(build):
    with open(os.path.join(build, "packages", "packages.rc"), encoding="utf-8") as f:
        return dict(re.findall(r'^(\w+) RCDATA "([^"]+)"$', f.read(), re.M))


def main(source, samples, work):
    source, samples, work = (os.path.abspath(p) for p in (source, samples, work))
    failures = []

    def check(condition, what, output=""):
        if not condition:
            failures.append(what + ("\n" + output[-2000:] if output else ""))

    os.makedirs(work, exist_ok=True)
    packs = os.path.join(work, "packs")
    shutil.rmtree(packs, ignore_errors=True)
    os.makedirs(packs)
    for tag in ("en-US", "fr-FR"):
        shutil.copy(os.path.join(samples, "language-packs", tag + ".msi"), packs)
    shutil.copy(os.path.join(samples, "language-packs", "de-DE.msi"),
                os.path.join(packs, "German.msi"))
    toolbar = os.path.join(work, "toolbar.exe")
    library = os.path.join(work, "kezreplib.dll")
    for path in (toolbar, library):
        with open(path, "wb") as f:
            f.write(b"MZ" + os.path.basename(path).encode())
    base = os.path.join(samples, "test", "base-lower-build.msi")
    with open(os.path.join(source, "cmake", "settings.cmake"), encoding="utf-8") as f:
        version = re.search(r'OMBRIX_PRODUCT_VERSION "(\d+)\.(\d+)\.(\d+)\.(\d+)"', f.read())
    lower = "%s.%s.%d.%s" % (version.group(1), version.group(2), int(version.group(3)) - 1,
                             version.group(4))
    given = ["OMBRIX_BASE_PACKAGE=" + base, "OMBRIX_LANGUAGE_PACKS=" + packs,
             "OMBRIX_TOOLBAR_INSTALLER=" + toolbar, "OMBRIX_MACHINE_ID_LIBRARY=" + library]

    build = os.path.join(work, "release")
    code, out = configure(source, build, "OMBRIX_PRODUCT_VERSION=" + lower, *given)
    check(code == 0, "a matching release configuration fails", out)
    if code == 0:
        expected = {"MSI": base, "OBLANGPACK_EN_US": os.path.join(packs, "en-US.msi"),
                    "OBLANGPACK_FR_FR": os.path.join(packs, "fr-FR.msi"),
                    "KEZ_TOOLBAR": toolbar, "KEZREPLIB_DLL": library}
        check(carried(build) == expected, "carried %r, not %r" % (carried(build), expected))
        check("German.msi is not named ll-CC.msi" in out, "no warning for German.msi", out)

    code, out = configure(source, build, *given)
    check(code != 0 and "set OMBRIX_PRODUCT_CODE and OMBRIX_PRODUCT_VERSION" in out,
          "a base package of another version is accepted", out)

    empty = os.path.join(work, "no-packs")
    os.makedirs(empty, exist_ok=True)
    code, out = configure(source, build, "OMBRIX_PRODUCT_VERSION=" + lower,
                          "OMBRIX_BASE_PACKAGE=" + base, "OMBRIX_LANGUAGE_PACKS=" + empty)
    check(code != 0 and "no ll-CC.msi in" in out, "an empty language-pack folder is accepted", out)

    shutil.rmtree(build, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
