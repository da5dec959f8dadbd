"""Where the base package lies in a prefix after a run: every file that holds
its bytes, Windows Installer's own cached copies aside."""

import os

import prefix_harness


def base_package():
    with open(prefix_harness.artifact("packages", "base.msi"), "rb") as f:
        return f.read()


def package_copies(prefix):
    """The Linux paths of the files in the prefix's drive C that hold the base
    package, outside C:\\windows\\Installer."""
    base = base_package()
    installer = os.path.realpath(os.path.join(prefix.drive_c, "windows", "installer")).lower()
    copies = []
    # Links are not followed: what they lead to lies in drive C as well.
    for folder, _, names in os.walk(prefix.drive_c):
        if os.path.realpath(folder).lower().startswith(installer):
            continue
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and os.path.getsize(path) == len(base):
                with open(path, "rb") as f:
                    if f.read() == base:
                        copies.append(path)
    return copies
