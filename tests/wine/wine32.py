"""How 32-bit Windows code runs on this machine: the one place that decides.

Wine runs the 32-bit stub through an i386 loader. Where the kernel runs no
32-bit code (IA-32 emulation off), the same loader runs under Debian's
qemu-user, registered as the i386 handler of binfmt_misc inside a private
user, mount and PID namespace: never machine-wide, where it would send every
other Wine user's 32-bit processes through emulation too.

    python3 wine32.py             prints "32-bit Windows code: MODE (REASON)";
                                  exit 0, or 2 when no road works
    python3 wine32.py --time-scale  prints how many times longer Wine's waits are
    python3 wine32.py --needs-qemu  exit 0 when the road asked for is the
                                  emulated one and qemu-user is missing or too old

OMBRIX_WINE32=auto|native|emulated chooses the road (default auto: native
where the kernel runs 32-bit code)."""

import ctypes
import errno
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

SETTING = "OMBRIX_WINE32"
NATIVE, EMULATED, IMPOSSIBLE = "native", "emulated", "impossible"
# Debian 12's own qemu 7.2 hangs Wine (MAP_FIXED_NOREPLACE taken as a hint,
# trapno -1 in signal frames, one GDT for all threads); 10.0 runs it.
QEMU_MIN_MAJOR = 10
QEMU = "/usr/bin/qemu-i386"
SETUP_FIX = "run scripts/setup, which installs qemu-user from the backports suite"
NATIVE_FIX = "or run on a kernel with IA-32 emulation on (boot option ia32_emulation=on)"
# How much longer a Wine process takes under emulation than natively
# (measured about 3.8 times over the whole suite).
TIME_SCALE = {NATIVE: 1, EMULATED: 4}

# i386 ELF executables and shared objects, as qemu registers them.
_I386_MAGIC = r"\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00"
_I386_MASK = r"\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff"
_PROBE_EXIT = 42


class Decision:
    def __init__(self, mode, reason, fix=None):
        self.mode = mode
        self.reason = reason
        self.fix = fix

    @property
    def time_scale(self):
        return TIME_SCALE.get(self.mode, 1)

    def line(self):
        return "32-bit Windows code: %s (%s)" % (self.mode, self.reason)

    def message(self):
        return self.line() + ("\nTo fix it: " + self.fix if self.fix else "")


def wanted_road(setting, facts):
    """The road OMBRIX_WINE32 = `setting` asks for: native, emulated, or None
    when the setting is not one of auto, native and emulated."""
    setting = setting or "auto"
    if setting == "auto":
        return NATIVE if facts.i386_runs() else EMULATED
    return setting if setting in (NATIVE, EMULATED) else None


def decide(setting, facts):
    """The road for OMBRIX_WINE32 = `setting` (None when unset) on a machine
    whose `facts` answer i386_runs(), user_namespaces(), binfmt_misc(),
    qemu_version() (a (major, minor) pair, or None when absent) and
    emulation_runs(); each is asked only when the answer matters."""
    road = wanted_road(setting, facts)
    if road is None:
        return Decision(IMPOSSIBLE, "%s is auto, native or emulated, not %r" % (SETTING, setting),
                        "set it to one of those, or unset it")
    if road == NATIVE:
        if not setting or setting == "auto":
            return Decision(NATIVE, "this kernel runs 32-bit code")
        if facts.i386_runs():
            return Decision(NATIVE, "%s=native" % SETTING)
        return Decision(IMPOSSIBLE, "%s=native, but this kernel runs no 32-bit code" % SETTING,
                        "unset %s to take the emulated road, %s" % (SETTING, NATIVE_FIX))
    why = "%s=emulated" % SETTING if setting == EMULATED else "this kernel runs no 32-bit code"
    if not facts.user_namespaces():
        return Decision(IMPOSSIBLE, why + ", and no user namespace can be made",
                        "allow unprivileged user namespaces (sysctl user.max_user_namespaces "
                        "above 0; kernel.unprivileged_userns_clone=1 where it exists), "
                        + NATIVE_FIX)
    if not facts.binfmt_misc():
        return Decision(IMPOSSIBLE, why + ", and a user namespace gets no binfmt_misc of its own",
                        "use Linux 6.7 or later, built with CONFIG_BINFMT_MISC, " + NATIVE_FIX)
    version = facts.qemu_version()
    if version is None:
        return Decision(IMPOSSIBLE, why + ", and qemu-user is not installed (%s)" % QEMU,
                        SETUP_FIX)
    if version[0] < QEMU_MIN_MAJOR:
        return Decision(IMPOSSIBLE, why + ", and qemu-user %d.%d hangs Wine (%d.0 or later runs it)"
                        % (version + (QEMU_MIN_MAJOR,)), SETUP_FIX)
    if not facts.emulation_runs():
        return Decision(IMPOSSIBLE, why + ", and qemu-user registered in a private namespace "
                        "did not run a 32-bit program", "check that %s runs" % QEMU)
    return Decision(EMULATED, why)


# --- the machine's facts ------------------------------------------------------

def _i386_program():
    """A static i386 program of 96 bytes that exits with _PROBE_EXIT."""
    base, size = 0x08048000, 96
    header = struct.pack("<16sHHIIIIIHHHHHH", b"\x7fELF\x01\x01\x01", 2, 3, 1, base + 84,
                         52, 0, 0, 52, 32, 1, 0, 0, 0)
    segment = struct.pack("<8I", 1, 0, base, base, size, size, 5, 0x1000)
    code = b"\xb8\x01\x00\x00\x00\xbb" + struct.pack("<I", _PROBE_EXIT) + b"\xcd\x80"
    return header + segment + code


def _run_probe_program(prefix_command):
    """Whether the i386 program runs, started through `prefix_command`."""
    folder = tempfile.mkdtemp(prefix="ombrix-i386-")
    try:
        path = os.path.join(folder, "probe")
        with open(path, "wb") as f:
            f.write(_i386_program())
        os.chmod(path, 0o755)
        try:
            proc = subprocess.run(prefix_command + [path], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=60)
        except OSError as error:
            if error.errno == errno.ENOEXEC:
                return False
            raise
        return proc.returncode == _PROBE_EXIT
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def _succeeds(command):
    try:
        return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=60).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


class MachineFacts:
    """The facts, read off this machine."""

    def i386_runs(self):
        return _run_probe_program([])

    def user_namespaces(self):
        return _succeeds(["unshare", "--user", "--map-root-user", "true"])

    def binfmt_misc(self):
        return _succeeds(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                          "mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc && "
                          "test -e /proc/sys/fs/binfmt_misc/register"])

    def qemu_version(self):
        try:
            text = subprocess.run([QEMU, "--version"], stdout=subprocess.PIPE, text=True,
                                  stderr=subprocess.DEVNULL, timeout=60).stdout
        except OSError:
            return None
        match = re.search(r"version (\d+)\.(\d+)", text)
        return (int(match.group(1)), int(match.group(2))) if match else (0, 0)

    def emulation_runs(self):
        return _run_probe_program(_namespace_command() + [sys.executable, __file__, "--exec"])


_decision = None


def decision():
    """This machine's road, decided once per process."""
    global _decision
    if _decision is None:
        _decision = decide(os.environ.get(SETTING), MachineFacts())
    return _decision


def require():
    """This machine's road; ends the program with the message and exit code 2
    where there is none."""
    chosen = decision()
    if chosen.mode == IMPOSSIBLE:
        print(chosen.message(), file=sys.stderr)
        sys.exit(2)
    return chosen


# --- the private namespace ----------------------------------------------------

def _namespace_command():
    # --kill-child: the namespace's first process, and with it every process
    # of the namespace, ends when unshare does.
    return ["unshare", "--user", "--map-root-user", "--mount", "--pid", "--mount-proc",
            "--kill-child=SIGKILL"]


def _register_handler():
    subprocess.run(["mount", "-t", "binfmt_misc", "binfmt_misc", "/proc/sys/fs/binfmt_misc"],
                   check=True)
    with open("/proc/sys/fs/binfmt_misc/register", "w") as f:
        f.write(":qemu-i386:M::%s:%s:%s:F" % (_I386_MAGIC, _I386_MASK, QEMU))


def _die_with_parent():
    """Has this child killed when the process that started it dies, so that a
    test killed by its timeout leaves no namespace behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


_WITH_PARENT = ["setpriv", "--pdeathsig", "KILL", "--"]


class Namespace:
    """A private namespace in which the i386 handler is registered. Commands
    run in it through command(); all its processes end with close()."""

    def __init__(self):
        self._keeper = subprocess.Popen(
            _namespace_command() + [sys.executable, os.path.abspath(__file__), "--keep"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, preexec_fn=_die_with_parent)
        ready = self._keeper.stdout.readline()
        if ready.strip() != b"ready":
            self.close()
            raise RuntimeError("the private namespace for qemu-user could not be set up")
        self._pid = self._first_process()

    def _first_process(self):
        """The Linux process ID of the namespace's first process (unshare's child)."""
        with open("/proc/%d/task/%d/children" % (self._keeper.pid, self._keeper.pid)) as f:
            return int(f.read().split()[0])

    @staticmethod
    def inner(command):
        """The command a command() line runs (the line itself when it is none)."""
        if command[:1] != ["nsenter"]:
            return command
        return command[command.index("--") + 1 + len(_WITH_PARENT):]

    def command(self, argv, cwd=None):
        """`argv` as a command that runs inside the namespace, in `cwd` (the
        current folder by default). Killing the command kills what it runs:
        nsenter forks into the PID namespace and does not pass signals on, so
        its child dies with it."""
        return ["nsenter", "--target", str(self._pid), "--user", "--mount", "--pid",
                "--preserve-credentials", "--wd=" + (cwd or os.getcwd()), "--"] + _WITH_PARENT \
            + list(argv)

    def close(self):
        if self._keeper.poll() is None:
            self._keeper.kill()
        self._keeper.wait()
        self._keeper.stdin.close()
        self._keeper.stdout.close()


def _keep():
    """The namespace's first process: registers the handler, reaps orphans,
    and ends (ending the namespace) when its starter closes our stdin."""
    _register_handler()
    signal.signal(signal.SIGCHLD, _reap)
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    sys.stdin.buffer.read()


def _reap(*_):
    with_children = True
    while with_children:
        try:
            with_children = os.waitpid(-1, os.WNOHANG)[0] > 0
        except ChildProcessError:
            with_children = False


def _exec():
    """Registers the handler and runs the rest of the command line (the probe)."""
    _register_handler()
    os.execv(sys.argv[2], sys.argv[2:])


def main():
    if sys.argv[1:2] == ["--keep"]:
        _keep()
    elif sys.argv[1:2] == ["--exec"]:
        _exec()
    elif sys.argv[1:2] == ["--needs-qemu"]:
        facts = MachineFacts()
        version = facts.qemu_version() if wanted_road(os.environ.get(SETTING), facts) == EMULATED \
            else (QEMU_MIN_MAJOR, 0)
        sys.exit(0 if version is None or version[0] < QEMU_MIN_MAJOR else 1)
    elif sys.argv[1:] == ["--time-scale"]:
        print(require().time_scale)
    elif sys.argv[1:] in ([], ["--quiet"]):
        chosen = require()
        if sys.argv[1:] != ["--quiet"]:
            print(chosen.line())
    else:
        print(__doc__.split("\n\n")[1].strip("\n"), file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
