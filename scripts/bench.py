"""The benchmark behind scripts/bench. Every figure is measured in one run of
this script, its peer beside it, each run alternating between them; times
are medians over the runs."""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "win32")
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
sys.path.insert(0, os.path.join(ROOT, "tests", "resources"))
os.environ.setdefault("OMBRIX_BUILD_DIR", BUILD)

import pe_resources  # noqa: E402
import prefix_harness as bench  # noqa: E402
import wine32  # noqa: E402

RT_RCDATA = 10
MIB = 1 << 20
WORK = os.path.join(BUILD, "bench")
TOOLS = os.path.join(BUILD, "tools")
# The tool as distributors build it (the ombrix-tag workflow preset, Release).
OMBRIX_TAG = os.path.join(ROOT, "build", "ombrix-tag", "tools", "ombrix-tag", "ombrix-tag")
GIB = 1 << 30
BATCH_COPIES = 100
TAG = "AFFILIATEID=1234&AFFILIATEIDFLAGS=77"
FIRST_INSTALLER_CALL = re.compile(r"trace:msi:Msi\w+")
# Both start-up runs carry the same tracing.
TRACED = "-all,+msi"
# The welcome page's caption in English, the language the prefix's user has.
DIALOG_CAPTION = "Ombrix Kelvane 2012 Installation"


class _Owner:
    """What prefix_harness.Prefix expects of its test: a name and cleanups."""

    def __init__(self):
        self.cleanups = []

    def id(self):
        return "bench.prefix"

    def addCleanup(self, function):
        self.cleanups.append(function)


def median_ms(samples):
    return statistics.median(samples) / 1000.0


def median_us(samples):
    return float(statistics.median(samples))


# --- NSIS, the peer --------------------------------------------------------

NSIS_HEADER = """Unicode true
SetCompress off
SilentInstall silent
RequestExecutionLevel user
OutFile "{out}"
InstallDir "$TEMP\\ombrix-bench-nsis"
"""


def makensis(name, body):
    script = os.path.join(WORK, name + ".nsi")
    out = os.path.join(WORK, name + ".exe")
    with open(script, "w", encoding="utf-8") as f:
        f.write(NSIS_HEADER.format(out=out) + body)
    subprocess.run(["makensis", "-V1", script], check=True)
    return out


def nsis_carrying(files):
    lines = "".join('  File "%s"\n' % path for path in files)
    return makensis("nsis-payloads", "Section\n  SetOutPath $INSTDIR\n%sSectionEnd\n" % lines)


def nsis_timed_extraction(package):
    # Times its own File instruction with the performance counter, as the
    # stub's program times its write.
    return makensis("nsis-package", """Section
  SetOutPath $INSTDIR
  System::Call 'kernel32::QueryPerformanceFrequency(*l .r2)'
  System::Call 'kernel32::QueryPerformanceCounter(*l .r0)'
  File /oname=package.bin "%s"
  System::Call 'kernel32::QueryPerformanceCounter(*l .r1)'
  System::Int64Op $1 - $0
  Pop $3
  System::Int64Op $3 * 1000000
  Pop $3
  System::Int64Op $3 / $2
  Pop $3
  FileOpen $4 "$INSTDIR\\nsis-us.txt" w
  FileWrite $4 "$3"
  FileClose $4
SectionEnd
""" % package)


# --- Wine --------------------------------------------------------------------

class Wine:
    """One prefix with a persistent server, so no run pays for its start."""

    def __init__(self):
        bench.make_template(bench.template_dir())
        self._owner = _Owner()
        self.prefix = bench.Prefix(self._owner, "bench")
        self.env = self.prefix.env()
        subprocess.run(self.prefix.command(["wineserver", "-p"]), env=self.env, check=True)
        self.run(os.path.join(TOOLS, "do_nothing.exe"))  # warms the server

    def close(self):
        subprocess.run(self.prefix.command(["wineserver", "-k"]), env=self.env,
                       stderr=subprocess.DEVNULL)
        for cleanup in self._owner.cleanups:
            cleanup()

    def path(self, name):
        return os.path.join(self.prefix.drive_c, name)

    def run(self, exe, *args):
        proc = subprocess.run(self.prefix.command(["wine", exe] + list(args)), env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=bench.scaled(600))
        return proc.returncode

    def timed(self, result_file, exe, *args):
        """Runs a program that writes its own microseconds to result_file."""
        if os.path.exists(result_file):
            os.unlink(result_file)
        code = self.run(exe, *args)
        if code != 0 or not os.path.exists(result_file):
            raise RuntimeError("%s %s failed (%d)" % (exe, " ".join(args), code))
        with open(result_file) as f:
            return int(f.read().strip())

    def seconds_to_first_installer_call(self, exe, *args):
        """From the start of `wine exe` to the first Msi* function traced;
        the run is ended there (nothing after it is measured)."""
        env = dict(self.env, WINEDEBUG=TRACED)
        start = time.monotonic()
        proc = subprocess.Popen(self.prefix.command(["wine", exe] + list(args)), env=env,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        found = None
        for line in proc.stderr:
            if FIRST_INSTALLER_CALL.search(line.decode("utf-8", "replace")):
                found = time.monotonic() - start
                break
        proc.kill()
        proc.wait(timeout=60)
        if found is None:
            raise RuntimeError("no Windows Installer call traced from " + exe)
        return found

    def seconds_to_dialog_shown(self, exe, *args):
        """From the start of `wine exe` to its dialog painted on screen, as
        a watcher in the same desktop sees it; the run is ended there."""
        watch = subprocess.Popen(
            self.prefix.command(["wine", os.path.join(TOOLS, "ombrix_window_watch.exe"),
                                 DIALOG_CAPTION]), env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if watch.stdout.readline().strip() != "watching":
            raise RuntimeError("the window watcher did not start")
        start = time.monotonic()
        proc = subprocess.Popen(self.prefix.command(["wine", exe] + list(args)), env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        shown = watch.stdout.readline().strip() == "shown"
        elapsed = time.monotonic() - start
        proc.kill()
        proc.wait(timeout=60)
        watch.wait(timeout=60)
        if not shown:
            raise RuntimeError("no dialog shown by " + exe)
        return elapsed


class WarmDesktop:
    """The prefix's windows on an Xvfb display, in a virtual desktop that a
    window keeps alive through the runs: Wine's desktop process ends a few
    seconds after its last window, and a run that starts it again pays for
    that."""

    def __init__(self, wine):
        self._wine = wine
        self._display = bench.Display()

    def __enter__(self):
        self._display.__enter__()
        wine = self._wine
        subprocess.run(wine.prefix.command(["wineserver", "-k"]), env=wine.env,
                       stderr=subprocess.DEVNULL)
        subprocess.run(wine.prefix.command(["wineserver", "-w"]), env=wine.env)
        wine.prefix.use_display(self._display)
        subprocess.run(wine.prefix.command(["wineserver", "-w"]), env=wine.env)
        wine.env = wine.prefix.env()
        subprocess.run(wine.prefix.command(["wineserver", "-p"]), env=wine.env, check=True)
        self._keeper = subprocess.Popen(
            wine.prefix.command(["wine", os.path.join(TOOLS, "ombrix_desktop_keeper.exe")]),
            env=wine.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(2):  # the desktop and the system's own processes start now
            wine.run(os.path.join(TOOLS, "do_nothing.exe"))
        return self

    def __exit__(self, *exc):
        self._keeper.kill()
        self._keeper.wait(timeout=60)
        self._display.__exit__(*exc)
        return False


# --- The figures -------------------------------------------------------------

def carried_payloads(exe):
    with open(exe, "rb") as f:
        resources = pe_resources.read_resources(f.read())
    return {key: data for key, data in resources.items() if key[0] == RT_RCDATA}


def sizes():
    stub = bench.stub()
    payloads = carried_payloads(stub)
    carried = sum(len(data) for data in payloads.values())
    folder = os.path.join(WORK, "payloads")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    files = []
    for (_, name, _), data in sorted(payloads.items(), key=lambda item: str(item[0][1])):
        path = os.path.join(folder, str(name))
        with open(path, "wb") as f:
            f.write(data)
        files.append(path)
    nsis = nsis_carrying(files)
    stub_own = os.path.getsize(stub) - carried
    nsis_own = os.path.getsize(nsis) - carried
    nothing = os.path.getsize(os.path.join(TOOLS, "do_nothing.exe"))
    with open(stub, "rb") as f:
        interface = sum(len(data) for key, data in pe_resources.read_resources(f.read()).items()
                        if key[0] != RT_RCDATA)
    note = ("payloads carried: %d files, %.1f KiB; of the stub's own bytes %.1f KiB are its "
            "dialogs, pictures, icons and strings, %.1f KiB code, data and headers" % (
                len(files), carried / 1024, interface / 1024, (stub_own - interface) / 1024))
    return [
        ("Own bytes (KiB)", "OmbrixSetup.exe", stub_own / 1024, "NSIS, SetCompress off",
         nsis_own / 1024, "do-nothing exe", nothing / 1024),
    ], note


def extraction(wine, runs):
    program = os.path.join(TOOLS, "ombrix-bench.exe")
    package = os.path.join(BUILD, "tools", "bench", "bench-package.bin")
    nsis = nsis_timed_extraction(package)
    folder = wine.path("bench")
    os.makedirs(os.path.join(folder, "nsis"), exist_ok=True)
    shutil.copyfile(package, os.path.join(folder, "source.bin"))
    ours, copies, theirs = [], [], []
    for _ in range(runs):
        for name in ("stub.bin", "copy.bin", os.path.join("nsis", "package.bin")):
            with_path = os.path.join(folder, name)
            if os.path.exists(with_path):
                os.unlink(with_path)
        ours.append(wine.timed(os.path.join(folder, "stub-us.txt"), program, "extract",
                               "C:\\bench\\stub.bin", "C:\\bench\\stub-us.txt"))
        copies.append(wine.timed(os.path.join(folder, "copy-us.txt"), program, "copy",
                                 "C:\\bench\\source.bin", "C:\\bench\\copy.bin",
                                 "C:\\bench\\copy-us.txt"))
        theirs.append(wine.timed(os.path.join(folder, "nsis", "nsis-us.txt"), nsis,
                                 "/D=C:\\bench\\nsis"))
    for name in ("stub.bin", "copy.bin", os.path.join("nsis", "package.bin")):
        if os.path.getsize(os.path.join(folder, name)) != os.path.getsize(package):
            raise RuntimeError("%s was not written whole" % name)
    return [("Write 64 MiB package (ms)", "stub's WriteResourceToFile", median_ms(ours),
             "CopyFileW", median_ms(copies), "NSIS File", median_ms(theirs))]


def signed_untagged(base, size, name):
    """The unsigned image padded to about `size` bytes and signed."""
    padded = os.path.join(WORK, name + "-unsigned.exe")
    shutil.copyfile(base, padded)
    with open(padded, "ab") as f:
        f.write(bytes(max(0, size - os.path.getsize(base) - 4096)))
    signed = os.path.join(WORK, name + "-signed.exe")
    signing = os.path.join(ROOT, ".signing")  # the checkout's test certificate
    subprocess.run(["osslsigncode", "sign", "-certs", os.path.join(signing, "test-cert.pem"),
                    "-key", os.path.join(signing, "test-key.pem"), "-h", "sha256",
                    "-in", padded, "-out", signed + ".tmp"], check=True,
                   stdout=subprocess.DEVNULL)
    os.replace(signed + ".tmp", signed)
    os.unlink(padded)
    return signed


def signed_image(base, size, name):
    """The unsigned image padded to about `size` bytes, signed and tagged."""
    signed = signed_untagged(base, size, name)
    tagged = os.path.join(WORK, name + ".exe")
    subprocess.run([OMBRIX_TAG, "write", "--tag", TAG, signed, tagged], check=True)
    os.unlink(signed)
    return tagged


def seconds_of(command):
    """Wall time of one run of the command, which must succeed."""
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def timed_run(command, env=None):
    """Wall seconds and peak resident set (MiB) of one run of the command,
    which must succeed, as GNU time reports them: a child forked from this
    script would count the script's own pages."""
    report = os.path.join(WORK, "peak-rss.txt")
    subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", report] + command, check=True,
                   stdout=subprocess.DEVNULL, env=env)
    with open(report) as f:
        seconds, kib = f.read().split()[-2:]
    return float(seconds), int(kib) / 1024.0


def peak_rss_mib(command):
    return timed_run(command)[1]


_large_stub = []


def large_stub():
    """The signed 1 GiB stub, made once for every figure that stamps it;
    main removes it at the end."""
    if not _large_stub:
        _large_stub.append(signed_untagged(os.path.join(TOOLS, "do_nothing.exe"), GIB,
                                           "stamp-1gib"))
    return _large_stub[0]


def single_stamp(base, runs):
    """One copy of a signed 256 MiB stub stamped, its signature's digest
    checked first, beside cp of the same stub."""
    stub = signed_untagged(base, 256 * MIB, "stamp-256mib")
    stamped = os.path.join(WORK, "stamp-single.exe")
    copied = os.path.join(WORK, "stamp-single-cp.exe")
    stamp_s, cp_s = [], []
    for _ in range(runs):
        for samples, target, command in (
                (stamp_s, stamped, [OMBRIX_TAG, "write", "--tag", TAG, stub, stamped]),
                (cp_s, copied, ["cp", stub, copied])):
            if os.path.exists(target):
                os.unlink(target)
            subprocess.run(["sync"], check=True)
            samples.append(seconds_of(command) * 1e6)
    for path in (stub, stamped, copied):
        os.unlink(path)
    return ("Stamp 1 x 256 MiB (ms)", "ombrix-tag write --tag", median_ms(stamp_s),
            "cp of the stub", median_ms(cp_s), "", None)


def stamping(runs):
    """One --batch run stamping 100 distinct tags into copies of a signed
    64 MiB stub, beside cp of the same 100 copies; one copy of a 256 MiB
    stub beside cp; and the tool's peak memory for a 64 MiB and a 1 GiB
    stub, which should be the same."""
    base = os.path.join(TOOLS, "do_nothing.exe")
    stub = signed_untagged(base, 64 * MIB, "stamp-64mib")
    listing = os.path.join(WORK, "stamp-list.txt")
    names = ["copy-%03d.exe" % i for i in range(BATCH_COPIES)]
    with open(listing, "w") as f:
        for i, name in enumerate(names):
            f.write("%s\tAFFILIATEID=%d&AFFILIATEIDFLAGS=.8\n" % (name, 1000 + i))
    out = os.path.join(WORK, "stamp-copies")
    copy_loop = 'for name in "$@"; do cp "$0" "%s/$name" || exit 1; done' % out
    batch_s, cp_s = [], []
    for _ in range(runs):
        for samples, command in (
                (batch_s, [OMBRIX_TAG, "write", "--batch", listing, "--out-dir", out, stub]),
                (cp_s, ["sh", "-c", copy_loop, stub] + names)):
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            subprocess.run(["sync"], check=True)
            samples.append(seconds_of(command) * 1e6)
    shutil.rmtree(out, ignore_errors=True)
    stamped = os.path.join(WORK, "stamp-one.exe")
    rss_64 = peak_rss_mib([OMBRIX_TAG, "write", "--tag", TAG, stub, stamped])
    os.unlink(stub)
    rss_1g = peak_rss_mib([OMBRIX_TAG, "write", "--tag", TAG, large_stub(), stamped])
    os.unlink(stamped)
    return [("Stamp 100 x 64 MiB (ms)", "ombrix-tag write --batch", median_ms(batch_s),
             "cp of the 100 copies", median_ms(cp_s), "", None),
            single_stamp(base, runs),
            ("Peak RSS of a stamp (MiB)", "1 GiB signed stub", rss_1g,
             "64 MiB signed stub", rss_64, "", None)]


def windows_stamping(wine, runs):
    """The Windows build stamping the 1 GiB stub under Wine, beside the Linux
    build on the same stub: time and peak memory, each run's copy read back
    with its tag. Wine's own memory is the do-nothing program's."""
    tool = os.path.join(TOOLS, "ombrix-tag.exe")
    large = large_stub()
    stamped = os.path.join(WORK, "stamp-windows.exe")
    windows_s, linux_s, windows_mib = [], [], []
    for _ in range(runs):
        seconds, mib = timed_run(wine.prefix.command([
            "wine", tool, "write", "--tag", TAG, wine.prefix.windows_path(large),
            wine.prefix.windows_path(stamped)]), env=wine.env)
        read = subprocess.run([OMBRIX_TAG, "read", stamped], capture_output=True, text=True)
        if read.returncode != 0 or read.stdout != TAG + "\n":
            raise RuntimeError("the Windows build's copy reads %r (%d), not the tag" % (
                read.stdout, read.returncode))
        windows_s.append(seconds)
        windows_mib.append(mib)
        linux_s.append(timed_run([OMBRIX_TAG, "write", "--tag", TAG, large,
                                  stamped])[0])
    os.unlink(stamped)
    wine_mib = timed_run(wine.prefix.command(["wine", os.path.join(TOOLS, "do_nothing.exe")]),
                         env=wine.env)[1]
    return [("Stamp 1 GiB signed stub (ms)", "ombrix-tag.exe under Wine",
             statistics.median(windows_s) * 1000, "ombrix-tag on Linux",
             statistics.median(linux_s) * 1000, "", None),
            ("Peak RSS of a 1 GiB stamp (MiB)", "ombrix-tag.exe under Wine", max(windows_mib),
             "do_nothing.exe under Wine", wine_mib, "", None)]


def tag_reading(wine, runs):
    program = os.path.join(TOOLS, "ombrix-bench.exe")
    base = os.path.join(TOOLS, "do_nothing.exe")
    small = signed_image(base, MIB, "tagged-1mib")
    large = signed_image(base, 256 * MIB, "tagged-256mib")
    result = wine.path("tag-us.txt")
    small_us, large_us = [], []
    for _ in range(runs):
        small_us.append(wine.timed(result, program, "tag", wine.prefix.windows_path(small),
                                   "C:\\tag-us.txt"))
        large_us.append(wine.timed(result, program, "tag", wine.prefix.windows_path(large),
                                   "C:\\tag-us.txt"))
    os.unlink(large)
    return [("Read the tag (us)", "256 MiB signed image", median_us(large_us),
             "1 MiB signed image", median_us(small_us), "", None)]


def alternating(runs, *measures):
    """Each measure once per round, in turn; the median of each in ms. A
    first round is not counted: a program's first run in the prefix makes
    its folders and keys."""
    for measure in measures:
        measure()
    samples = [[] for _ in measures]
    for _ in range(runs):
        for sample, measure in zip(samples, measures):
            sample.append(measure() * 1e6)
    return [median_ms(sample) for sample in samples]


def start_up(wine, runs):
    tagged = os.path.join(WORK, "OmbrixSetup-tagged.exe")
    subprocess.run([OMBRIX_TAG, "write", "--tag", TAG, bench.stub(), tagged], check=True)
    floor = os.path.join(TOOLS, "ombrix_installer_floor.exe")
    one_dialog = os.path.join(TOOLS, "ombrix_one_dialog.exe")
    with WarmDesktop(wine):
        first_call = alternating(
            runs, lambda: wine.seconds_to_first_installer_call(tagged, "/silent"),
            lambda: wine.seconds_to_first_installer_call(floor))
        welcome = alternating(
            runs, lambda: wine.seconds_to_dialog_shown(tagged),
            lambda: wine.seconds_to_dialog_shown(one_dialog))
    return [("Start to first Installer call (ms)", "stub /silent", first_call[0],
             "imports, controls, msi.dll", first_call[1], "", None),
            ("Start to welcome page (ms)", "stub, on screen", welcome[0],
             "one dialog, same pictures", welcome[1], "", None)]


FIGURES = {"extraction": extraction, "tag": tag_reading, "start-up": start_up,
           "stamp-windows": windows_stamping}


def table(rows, runs, note, road=None):
    """The figures as text; `road` is how Wine ran 32-bit code, when it ran."""
    lines = ["Ombrix stub benchmark under Wine (%s), medians of %d runs" % (
        subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip(),
        runs)]
    if road is not None:
        lines.append(road.line())
        if road.mode == wine32.EMULATED:
            lines.append("Times under Wine are emulated: compare ratios of two programs run "
                         "the same way, not absolute times with those of a native run.")
    lines += [note, ""]
    header = "%-36s %-28s %10s   %-30s %10s %7s   %-22s %10s %7s" % (
        "figure", "ours", "", "peer", "", "ratio", "baseline", "", "ratio")
    lines += [header, "-" * len(header)]
    for figure, ours_name, ours, peer_name, peer, base_name, base in rows:
        cells = "%-36s %-28s %10.1f   %-30s %10.1f %7.2f" % (
            figure, ours_name, ours, peer_name, peer, ours / peer)
        if base is not None:
            cells += "   %-22s %10.1f %7.2f" % (base_name, base, ours / base)
        lines.append(cells)
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--only", choices=sorted(FIGURES), action="append",
                        help="only these figures under Wine (repeatable), no stamping")
    parser.add_argument("--stamping-only", action="store_true",
                        help="only the tag tool's figures, which need no Wine")
    args = parser.parse_args()
    os.makedirs(WORK, exist_ok=True)
    if args.stamping_only:
        text = table(stamping(args.runs), args.runs, "ombrix-tag only")
        print(text, end="")
        return
    rows, note = sizes()
    if not args.only:
        rows += stamping(args.runs)
    wine = Wine()
    try:
        for name, figure in FIGURES.items():
            if not args.only or name in args.only:
                rows += figure(wine, args.runs)
    finally:
        wine.close()
        for path in _large_stub:
            os.unlink(path)
    text = table(rows, args.runs, note, bench.road())
    with open(os.path.join(BUILD, "bench.txt"), "w") as f:
        f.write(text)
    print(text, end="")


if __name__ == "__main__":
    main()
