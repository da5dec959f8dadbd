"""Runs clang-tidy over the product's sources, behind scripts/tidy.

    tidy.py JOBS [TREE]

Takes the compile databases of the configured host and win32 presets of TREE
(by default the tree this script is in), keeps
one entry per product source (no tests, no test programs, no fakes), writes
them to build/tidy/<preset>/ and runs clang-tidy 14 on each source with JOBS
runs at a time. The win32 entries are parsed for i686-w64-windows-gnu with
mingw-w64's headers, which clang does not find by itself in Debian's layout.
Prints every finding and exits 1 when there is one, or when a source does
not parse.
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

CLANG_TIDY = "clang-tidy-14"
LOGIC = "core|stub|ui|install|prepare|links|affiliate|platform"
# Which sources of each preset's build are the product's, from the top of the tree.
PRODUCT_SOURCES = {
    "host": r"(%s|platform/posix|tools/ombrix-tag)/[^/]+\.cc" % LOGIC,
    "win32": r"(%s|platform/win32|tools/ombrix-tag)/[^/]+\.cc" % LOGIC,
}
MINGW_TARGET = "i686-w64-windows-gnu"
# clang-tidy's count of what it suppressed, on stderr.
SUPPRESSED = re.compile(r"^\d+ warnings? (and \d+ errors? )?generated\.$")


def include_dirs(compiler):
    """The C++ and the C library header folders the cross compiler searches."""
    probe = subprocess.run([compiler, "-xc++", "-E", "-v", "-"], input="", capture_output=True,
                           text=True, check=True)
    listing = probe.stderr.split("#include <...> search starts here:\n", 1)[-1]
    listing = listing.split("End of search list.", 1)[0]
    dirs = [os.path.normpath(line.strip()) for line in listing.splitlines()]
    cxx = [d for d in dirs if "/c++" in d]
    libc = [d for d in dirs if d.endswith("/i686-w64-mingw32/include")]
    if not cxx or len(libc) != 1:
        raise SystemExit("scripts/tidy: %s names no C++ and C header folders: %s"
                         % (compiler, dirs))
    return cxx, libc[0]


def mingw_arguments(compiler):
    """What clang needs to parse as the cross compiler does: its target, the
    C++ headers ahead of clang's own, and the C headers after them (GCC's own
    intrinsics headers are clang's own there)."""
    cxx, libc = include_dirs(compiler)
    return (["--target=" + MINGW_TARGET, "-nostdlibinc"] + ["-isystem" + d for d in cxx] +
            ["-idirafter" + libc])


def product_entries(tree, preset):
    """One compile command per product source of the preset's build."""
    with open(os.path.join(tree, "build", preset, "compile_commands.json")) as database:
        entries = json.load(database)
    pattern = re.compile(PRODUCT_SOURCES[preset])
    chosen = {}
    for entry in entries:
        source = os.path.relpath(os.path.join(entry["directory"], entry["file"]), tree)
        if pattern.fullmatch(source) and source not in chosen:
            chosen[source] = entry
    if not chosen:
        raise SystemExit("scripts/tidy: no product sources in build/%s" % preset)
    if preset == "win32":
        extra = None
        for entry in chosen.values():
            words = shlex.split(entry["command"])
            extra = extra or mingw_arguments(words[0])
            entry["command"] = shlex.join(words[:1] + extra + words[1:])
    return chosen


def write_database(tree, preset, entries):
    folder = os.path.join(tree, "build", "tidy", preset)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "compile_commands.json"), "w") as database:
        json.dump(list(entries.values()), database, indent=1)
    return folder


def tidy(tree, folder, source):
    run = subprocess.run([CLANG_TIDY, "--quiet", "-p", folder, source], cwd=tree,
                         capture_output=True, text=True)
    stderr = [line for line in run.stderr.splitlines() if not SUPPRESSED.match(line)]
    return run.returncode, (run.stdout + "\n".join(stderr)).strip()


def main(argv):
    jobs = int(argv[1])
    tree = os.path.abspath(argv[2]) if len(argv) > 2 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    runs = []
    for preset in PRODUCT_SOURCES:
        entries = product_entries(tree, preset)
        folder = write_database(tree, preset, entries)
        runs += [(preset, folder, source) for source in sorted(entries)]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = pool.map(lambda run: (run, tidy(tree, run[1], run[2])), runs)
        for (preset, _, source), (code, output) in results:
            if code != 0:
                failed.append("%s (%s)" % (source, preset))
            if code != 0 or output:
                print("== %s (%s)\n%s" % (source, preset, output), flush=True)
    if failed:
        print("clang-tidy: findings in %d of %d sources: %s" % (len(failed), len(runs),
                                                                 ", ".join(failed)))
        return 1
    print("clang-tidy: no findings in %d sources (host and win32 builds)" % len(runs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
