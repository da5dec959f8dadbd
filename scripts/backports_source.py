"""Prints an apt source entry (deb822) for this Debian release's backports
suite, on the mirror of the machine's own Debian entry, or says why there is
none (exit 1). scripts/setup adds it for qemu-user alone; its packages keep
apt's default backports priority, so nothing else comes from it.

    python3 scripts/backports_source.py [APT-SOURCES-FOLDER] [OS-RELEASE]"""

import glob
import os
import re
import sys


def codename(os_release):
    with open(os_release, encoding="utf-8") as f:
        match = re.search(r"^VERSION_CODENAME=\"?([a-z]+)\"?$", f.read(), re.M)
    return match.group(1) if match else None


def deb822_entries(text):
    """The stanzas of a .sources file as {field: value}."""
    for stanza in re.split(r"\n\s*\n", text):
        fields, name = {}, None
        for line in stanza.split("\n"):
            if line.startswith("#") or not line.strip():
                continue
            if line[0] in " \t" and name:
                fields[name] += " " + line.strip()
                continue
            name, _, value = line.partition(":")
            name = name.strip().lower()
            fields[name] = value.strip()
        if fields:
            yield fields


def one_line_entries(text):
    """The deb lines of a sources.list as deb822 fields."""
    for line in text.split("\n"):
        match = re.match(r"\s*deb\s+(\[([^\]]*)\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line)
        if not match:
            continue
        fields = {"types": "deb", "uris": match.group(3), "suites": match.group(4),
                  "components": match.group(5).split("#")[0].strip()}
        for option in (match.group(2) or "").split():
            key, _, value = option.partition("=")
            if key == "signed-by":
                fields["signed-by"] = value
        yield fields


def entries(folder):
    paths = sorted(glob.glob(os.path.join(folder, "sources.list.d", "*.sources")))
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            yield from deb822_entries(f.read())
    for path in [os.path.join(folder, "sources.list")] + sorted(
            glob.glob(os.path.join(folder, "sources.list.d", "*.list"))):
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                yield from one_line_entries(f.read())


def backports_entry(folder, release):
    """The entry's text, or (None, why)."""
    if release is None:
        return None, "this machine's /etc/os-release names no Debian release"
    for fields in entries(folder):
        if fields.get("enabled", "yes").lower() == "no":
            continue
        if "deb" not in fields.get("types", "").split():
            continue
        if release not in fields.get("suites", "").split():
            continue
        lines = ["Types: deb", "URIs: " + fields["uris"].split()[0],
                 "Suites: %s-backports" % release, "Components: main"]
        if "signed-by" in fields:
            lines.append("Signed-By: " + fields["signed-by"])
        return "\n".join(lines) + "\n", None
    return None, "no apt source of this machine names the %s suite" % release


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/etc/apt"
    release = codename(sys.argv[2] if len(sys.argv) > 2 else "/etc/os-release")
    text, why = backports_entry(folder, release)
    if text is None:
        print(why, file=sys.stderr)
        sys.exit(1)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
