"""The Wine tests' prefix harness: a fresh Wine prefix per test, the stub run
in it with its full exit code, the prefix's registry and files, windows under
Xvfb and the links the stub hands to the browser.

Each test module is a unittest module; CTest runs one module per test and
hands over the paths below in the environment. OMBRIX_WINEARCH picks the
prefix: win32 (the default) or win64, a 64-bit Windows on which the stub runs
as a 32-bit program (WoW64). The registry reader and the folders are those a
32-bit program sees; a test that means the 64-bit view says so."""

import contextlib
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import wine32

WINE_ENV = {
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml=",
}


def road():
    """How 32-bit Windows code runs here (wine32.py); ends the test run with
    the reason and exit code 2 where it cannot run at all."""
    return wine32.require()


def scaled(seconds):
    """A wait of `seconds` natively, stretched for the road taken."""
    return seconds * road().time_scale


class WineProcesses:
    """Where one prefix's Wine processes run: here, or on the emulated road
    in a private namespace of the prefix's own, which ends with close() and
    takes every process still running in it along."""

    def __init__(self):
        self._namespace = None

    def command(self, argv):
        if road().mode != wine32.EMULATED:
            return list(argv)
        if self._namespace is None:
            self._namespace = wine32.Namespace()
        return self._namespace.command(argv)

    def close(self):
        if self._namespace is not None:
            self._namespace.close()
            self._namespace = None


def wine_arch():
    """The prefixes' Wine architecture, win32 or win64."""
    arch = os.environ.get("OMBRIX_WINEARCH", "win32")
    if arch not in ("win32", "win64"):
        raise ValueError("OMBRIX_WINEARCH is win32 or win64, not %r" % arch)
    return arch


def is_64bit():
    """Whether the prefixes are 64-bit Windows (the stub then runs under WoW64)."""
    return wine_arch() == "win64"


def skip_on_64bit(reason):
    """Skips a test Wine cannot run in a 64-bit prefix; unittest prints why."""
    if is_64bit():
        raise unittest.SkipTest("not in a 64-bit prefix: " + reason)


def program_files():
    """The Program Files folder a 32-bit package installs into."""
    return "C:\\Program Files (x86)" if is_64bit() else "C:\\Program Files"


def os_x64():
    """"os_x64" as the links report the prefix's Windows."""
    return "1" if is_64bit() else "0"


def build_dir():
    return os.environ["OMBRIX_BUILD_DIR"]


def stub():
    """The signed stub the build made."""
    return os.environ.get("OMBRIX_STUB", os.path.join(build_dir(), "OmbrixSetup.exe"))


def artifact(*parts):
    """Another output of the win32 build, relative to its build folder."""
    path = os.path.join(build_dir(), *parts)
    if not os.path.exists(path):
        raise unittest.SkipTest("not built: " + path)
    return path


def template_dir():
    default = "wine64-template" if is_64bit() else "wine-template"
    return os.environ.get("OMBRIX_WINE_TEMPLATE", os.path.join(build_dir(), default))


def _wine_env(prefix, display=None):
    env = dict(os.environ)
    # A WINEARCH other than the prefix's makes every wine call fail: only
    # wineboot gets one.
    env.pop("WINEARCH", None)
    env.update(WINE_ENV)
    env["WINEPREFIX"] = prefix
    env.pop("DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    return env


def make_template(path):
    """Boots a prefix of the architecture once; tests copy it."""
    if os.path.exists(os.path.join(path, "system.reg")):
        return
    tmp = path + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    env = _wine_env(tmp)
    env["WINEARCH"] = wine_arch()
    processes = WineProcesses()
    try:
        finished(processes.command(["wineboot", "-i"]), env=env, timeout=scaled(300),
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        finished(processes.command(["wineserver", "-w"]), env=env, timeout=scaled(120),
                  check=True)
    finally:
        processes.close()
    os.rename(tmp, path)


def finished(command, timeout, **kwargs):
    """subprocess.run that fails a process outliving `timeout` with its name,
    and the names of the prefix's processes still running (one of which may
    hold its output open)."""
    try:
        return subprocess.run(command, timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired:
        prefix = kwargs.get("env", {}).get("WINEPREFIX")
        raise AssertionError("%s did not end within %d s (32-bit Windows code: %s); "
                             "running in its prefix: %s" % (
                                 " ".join(wine_part(command)), timeout, road().mode,
                                 "; ".join(processes_of(prefix)) or "nothing")) from None


def processes_of(prefix):
    """The command lines of the processes running in a prefix."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        with contextlib.suppress(OSError):
            with open("/proc/%s/environ" % pid, "rb") as f:
                if ("WINEPREFIX=%s" % prefix).encode() not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                found.append(f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip())
    return found


def wine_part(command):
    """The command without the namespace's entry in front of it."""
    return wine32.Namespace.inner(command)


class Result:
    def __init__(self, code, output):
        self.code = code
        self.output = output

    def __repr__(self):
        return "Result(code=%r, output=%r)" % (self.code, self.output)


class Background:
    """A program running in a prefix while the test drives it."""

    def __init__(self, prefix, popen):
        self._prefix = prefix
        self._popen = popen

    def wait(self, timeout=120):
        try:
            out, _ = self._popen.communicate(timeout=scaled(timeout))
        except subprocess.TimeoutExpired:
            raise AssertionError("%s did not end within %d s" % (
                " ".join(wine_part(self._popen.args)), scaled(timeout))) from None
        return Result(_exit_code(out), out)

    def running(self):
        return self._popen.poll() is None

    def lines(self):
        """The output as it comes (Wine's traces included), up to the end."""
        for line in self._popen.stdout:
            yield line.rstrip("\n")


def _helper_line(program, args):
    return " ".join([str(program)] + [str(a) for a in args])


def _exit_code(text):
    match = re.search(r"^EXIT=(\d+)", text, re.M)
    if not match:
        raise AssertionError("no exit code from the runner:\n" + text)
    return int(match.group(1))


class Prefix:
    """A fresh copy of the template prefix, removed when the test ends."""

    def __init__(self, test, name=None):
        root = os.path.join(build_dir(), "wine-prefixes")
        os.makedirs(root, exist_ok=True)
        self.path = tempfile.mkdtemp(prefix=(name or test.id().split(".")[-1]) + "-", dir=root)
        os.rmdir(self.path)
        subprocess.run(["cp", "-a", "--reflink=auto", template_dir(), self.path], check=True)
        self.processes = WineProcesses()
        self.display = None
        self._links_file = None
        self._background = []
        test.addCleanup(self.close)

    # --- paths ---------------------------------------------------------------
    @property
    def drive_c(self):
        return os.path.join(self.path, "drive_c")

    def windows_path(self, linux_path):
        """A Linux path as the prefix sees it (Z: is the Linux root)."""
        linux_path = os.path.abspath(linux_path)
        drive_c = os.path.realpath(self.drive_c)
        real = os.path.realpath(linux_path)
        if real.startswith(drive_c + os.sep) or real == drive_c:
            return "C:" + real[len(drive_c):].replace("/", "\\") or "C:\\"
        return "Z:" + linux_path.replace("/", "\\")

    def linux_path(self, windows_path):
        """A C:\\ path of the prefix as a Linux path (case-insensitively resolved)."""
        drive, rest = windows_path[0].lower(), windows_path[2:]
        if drive == "z":
            return rest.replace("\\", "/")
        assert drive == "c", windows_path
        path = self.drive_c
        for part in [p for p in rest.split("\\") if p]:
            matches = [e for e in os.listdir(path) if e.lower() == part.lower()] \
                if os.path.isdir(path) else []
            path = os.path.join(path, matches[0] if matches else part)
        return path

    def user_temp(self):
        """The user's temporary folder as a Linux path."""
        return self.linux_path("C:\\users\\%s\\Temp" % os.environ.get("USER", "root"))

    # --- running -------------------------------------------------------------
    def env(self):
        return _wine_env(self.path, self.display)

    def _runner(self):
        return artifact("tools", "runexit.exe")

    def command(self, argv):
        """A wine command line (["wine", ...]) as it runs for this prefix."""
        return self.processes.command([str(a) for a in argv])

    def _command(self, exe, args):
        return self.command(["wine", self._runner(), self.windows_path(exe)] + list(args))

    def _server(self, option, timeout):
        """wineserver -k or -w for this prefix."""
        finished(self.command(["wineserver", option]), env=_wine_env(self.path),
                  timeout=scaled(timeout), stderr=subprocess.DEVNULL)

    def run(self, exe, *args, timeout=180, console=False, debug=None):
        """Runs a Windows program and returns its full exit code.

        With console=True the program runs straight under a pty, so a windowed
        program has a console to attach to; only the low 8 bits of its exit
        code reach us then. `debug` is a WINEDEBUG setting whose traces join
        the output (say "+loaddll")."""
        self.wait_server()
        if console:
            cmd = " ".join(_shell_quote(a) for a in self.command(["wine", exe] + list(args)))
            proc = finished(["script", "-qefc", cmd, "/dev/null"], env=self.env(),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=scaled(timeout))
            text = proc.stdout.decode("utf-8", "replace")
            text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text).replace("\r", "")
            return Result(proc.returncode, text)
        return self.run_windows(self.windows_path(exe), *args, timeout=timeout, debug=debug)

    def run_without_console(self, exe, *args, timeout=180):
        """Runs a windowed program straight from Linux, with no terminal and
        no console program between, as a desktop launcher starts it: it has
        no console to attach to. The output goes to a file, which a server
        this wine starts cannot hold open; only the low 8 bits of the exit
        code reach us."""
        self.wait_server()
        with tempfile.TemporaryFile(dir=self.path) as out:
            proc = finished(self.command(["wine", exe] + list(args)), env=self.env(),
                            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                            timeout=scaled(timeout))
            out.seek(0)
            text = out.read().decode("utf-8", "replace").replace("\r", "")
        return Result(proc.returncode, text)

    def run_windows(self, program, *args, timeout=180, debug=None):
        """Runs a Windows program by Windows name or path (regedit,
        C:\\windows\\system32\\msiexec.exe, ...) through the runner, and returns its
        full exit code."""
        env = self.env()
        if debug:
            env["WINEDEBUG"] = debug
        proc = finished(self.command(["wine", self._runner(), program] + list(args)), env=env,
                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                        stderr=subprocess.STDOUT, timeout=scaled(timeout))
        out = proc.stdout.decode("utf-8", "replace").replace("\r", "")
        return Result(_exit_code(out), out)

    def start(self, exe, *args):
        """Starts a Windows program in the background."""
        self.wait_server()
        popen = subprocess.Popen(self._command(exe, args), env=self.env(),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        self._background.append(popen)
        return Background(self, popen)

    def wine(self, program, *args, timeout=180, check=True):
        """Runs a Windows program by name or path (reg, msiexec, cmd, ...),
        waits, and returns its output; with `check`, fails on a Windows exit
        code other than 0. The code is read through the runner, as the Unix
        status of a wine process says little (under emulation the server may
        end a helper whose work is done)."""
        result = self.run_windows(program, *args, timeout=timeout)
        if check and result.code != 0:
            raise AssertionError("%s failed (%d): %s" % (
                _helper_line(program, args), result.code, result.output))
        return re.sub(r"^EXIT=\d+\n?", "", result.output, flags=re.M)

    def wine_match(self, pattern, program, *args, timeout=180):
        """Runs a helper as wine() does and returns the first match of
        `pattern` (a regular expression, ^ and $ at each line) in its whole
        output; fails naming the helper and its output when it has none."""
        output = self.wine(program, *args, timeout=timeout)
        match = re.search(pattern, output, re.M)
        if match is None:
            raise AssertionError("%s printed nothing matching %r; its output: %r" % (
                _helper_line(program, args), pattern, output))
        return match

    def kill(self):
        """Ends every process of the prefix at once, as a forced end in the
        task manager would: the programs started in the background, Windows
        Installer and whatever it runs. Returns when the server has gone and
        saved the registry."""
        self._server("-k", 60)
        for popen in self._background:
            with contextlib.suppress(Exception):
                popen.communicate(timeout=scaled(60))
        self._server("-w", 120)

    def wait_server(self):
        """Waits until the prefix's wineserver has ended (and saved the registry).

        Not while a program started in the background still runs: the server
        stays up for it."""
        if any(p.poll() is None for p in self._background):
            return
        self._server("-w", 120)

    def install_msi(self, msi, props="", expect=0):
        """Installs a package with msiexec, quietly; returns its exit code."""
        args = ["/i", self.windows_path(msi), "/qn"] + props.split()
        self.wait_server()
        code = self.run_windows("C:\\windows\\system32\\msiexec.exe", *args, timeout=300).code
        if expect is not None and code != expect:
            raise AssertionError("msiexec %s gave %d" % (msi, code))
        return code

    # --- registry ------------------------------------------------------------
    # `view` is the registry view: 32 is what the 32-bit stub sees by default,
    # 64 what it reaches with KEY_WOW64_64KEY. A 32-bit prefix has one view.
    def reg_import(self, text, view=32):
        """Imports a .reg text (REGEDIT4 header added when missing)."""
        if not text.lstrip().startswith(("REGEDIT4", "Windows Registry Editor")):
            text = "REGEDIT4\n\n" + text
        fd, path = tempfile.mkstemp(suffix=".reg", dir=self.path)
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text.replace("\n", "\r\n"))
        self.wait_server()
        # regedit writes the view of its caller, the runner's 32-bit one; reg
        # can be told the 64-bit view.
        if view == 64 and is_64bit():
            self.wine("reg", "import", self.windows_path(path), "/reg:64")
        else:
            self.wine("regedit", "/S", self.windows_path(path))
        self.wait_server()
        os.unlink(path)

    def reg_set(self, key, name, value, kind=None, view=32):
        """Sets one value: str (REG_SZ), int (REG_DWORD) or bytes with kind 'hex(N)'."""
        self.reg_import("[%s]\n%s=%s\n" % (key, _reg_name(name), _reg_data(value, kind)),
                        view=view)

    def reg_delete_key(self, key, view=32):
        self.reg_import("[-%s]\n" % key, view=view)

    def registry(self, view=32):
        """The registry as a program of that view sees it, as
        {lower-case full key: {lower-case name: value}}."""
        self.wait_server()
        hives = {}
        for file_name, root in (("system.reg", "HKEY_LOCAL_MACHINE"),
                                ("user.reg", "HKEY_CURRENT_USER")):
            _read_view(os.path.join(self.path, file_name), root, view, hives)
        return hives

    def reg_get(self, key, name="", view=32):
        """One value: str for REG_SZ/REG_EXPAND_SZ, int for REG_DWORD, (type, bytes) else."""
        values = self.registry(view).get(_normal_key(key))
        if values is None:
            return None
        return values.get(name.lower())

    def reg_values(self, key, view=32):
        return self.registry(view).get(_normal_key(key))

    def reg_keys(self, key, view=32):
        """Names of the direct subkeys."""
        prefix = _normal_key(key) + "\\"
        names = set()
        for full in self.registry(view):
            if full.startswith(prefix):
                names.add(full[len(prefix):].split("\\")[0])
        return sorted(names)

    def set_windows_version(self, version):
        """Sets the Windows version Wine reports (winecfg -v) and returns the
        one set: Windows XP is XP x64 (winxp64) in a 64-bit prefix; Windows
        2000 has no 64-bit edition, and the test is skipped there."""
        if version == "win2k":
            skip_on_64bit("Windows 2000 has no 64-bit edition (winecfg refuses win2k)")
        if version == "winxp" and is_64bit():
            version = "winxp64"
        self.wine("winecfg", "-v", version)
        self.wait_server()
        return version

    # --- windows and links ---------------------------------------------------
    def use_display(self, display):
        """Runs windows in an Xvfb display, inside a Wine virtual desktop."""
        self.reg_import(
            "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n\"Desktop\"=\"Default\"\n\n"
            "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n\"Default\"=\"%s\"\n"
            % display.size)
        self.display = display.name

    def record_browser(self):
        """Registers the link recorder as the http and https handler in place
        of Wine's browser launcher (which unescapes links); links() then lists
        what was opened, exactly as the program handed it to the shell."""
        recorder = os.path.join(self.drive_c, "link-recorder", "link_recorder.exe")
        os.makedirs(os.path.dirname(recorder), exist_ok=True)
        shutil.copyfile(artifact("tools", "link_recorder.exe"), recorder)
        self._links_file = recorder + ".txt"
        self._recorder_command = '"%s" ' % self.windows_path(recorder)
        # Both schemes: the pages are https, the Windows Update links http.
        self.reg_import("".join(
            "[HKEY_LOCAL_MACHINE\\Software\\Classes\\%s\\shell\\open\\command]\n@=%s\n\n"
            % (scheme, _reg_data(self._recorder_command + '"%1"', None))
            for scheme in ("http", "https")))

    def links(self, expect=1, timeout=10):
        """The links handed to the browser; waits a little for `expect` of them."""
        assert self._links_file, "record_browser() first"
        deadline = time.time() + timeout
        while True:
            lines = []
            if os.path.exists(self._links_file):
                with open(self._links_file, encoding="utf-8") as f:
                    lines = [line.rstrip("\n") for line in f if line.strip()]
            if len(lines) >= expect or time.time() > deadline:
                return [self._recorded_link(line) for line in lines]
            time.sleep(0.2)

    def _recorded_link(self, command_line):
        """The "%1" of the recorder's registered command line."""
        assert command_line.startswith(self._recorder_command) and command_line.endswith('"'), \
            command_line
        link = command_line[len(self._recorder_command):]
        assert link.startswith('"'), command_line
        return link[1:-1]

    def close(self):
        for popen in self._background:
            if popen.poll() is None:
                popen.kill()
            with contextlib.suppress(Exception):
                popen.communicate(timeout=10)
        with contextlib.suppress(Exception):
            self._server("-k", 60)
            self._server("-w", 60)
        self.processes.close()
        if os.environ.get("OMBRIX_KEEP_PREFIXES") != "1":
            shutil.rmtree(self.path, ignore_errors=True)


class Display:
    """An Xvfb display of its own for one test."""

    def __init__(self, size="800x600"):
        self.size = size
        self._proc = None
        self.name = None

    def __enter__(self):
        for number in range(100 + os.getpid() % 500, 1000):
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            self._proc = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            if self._proc.poll() is None:
                self.name = ":%d" % number
                return self
        raise RuntimeError("no free X display")

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", path], check=True,
                       timeout=60)
        return path

    def __exit__(self, *exc):
        if self._proc:
            self._proc.terminate()
            self._proc.wait(timeout=10)
        return False


# --- .reg parsing --------------------------------------------------------------

def _shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def _normal_key(key):
    key = key.replace("/", "\\").strip("\\")
    for short, full in (("HKLM", "HKEY_LOCAL_MACHINE"), ("HKCU", "HKEY_CURRENT_USER"),
                        ("HKCR", "HKEY_LOCAL_MACHINE\\Software\\Classes")):
        if key.upper() == short or key.upper().startswith(short + "\\"):
            key = full + key[len(short):]
        elif key.upper().startswith("HKEY_CLASSES_ROOT"):
            key = "HKEY_LOCAL_MACHINE\\Software\\Classes" + key[len("HKEY_CLASSES_ROOT"):]
    return re.sub(r"\\+", r"\\", key).lower()


def _reg_name(name):
    return "@" if name == "" else '"%s"' % name.replace("\\", "\\\\").replace('"', '\\"')


def _reg_data(value, kind):
    if isinstance(value, int) and kind is None:
        return "dword:%08x" % (value & 0xFFFFFFFF)
    if isinstance(value, bytes):
        return "%s:%s" % (kind or "hex", ",".join("%02x" % b for b in value))
    if kind == "multi":
        data = "".join(s + "\0" for s in value) + "\0"
        return "hex(7):" + ",".join("%02x" % b for b in data.encode("utf-16-le"))
    if kind == "expand":
        return "hex(2):" + ",".join("%02x" % b for b in (value + "\0").encode("utf-16-le"))
    return '"%s"' % value.replace("\\", "\\\\").replace('"', '\\"')


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def _decode_value(data):
    if data.startswith('"'):
        return _unescape(data[1:-1])
    if data.startswith("dword:"):
        return int(data[6:], 16)
    match = re.match(r"str\((\d+)\):\"(.*)\"$", data)
    if match:
        return _unescape(match.group(2))
    match = re.match(r"hex(?:\((\w+)\))?:(.*)$", data)
    if match:
        kind = int(match.group(1), 16) if match.group(1) else 3
        raw = bytes(int(b, 16) for b in match.group(2).split(",") if b)
        if kind in (1, 2):
            return raw.decode("utf-16-le", "replace").split("\0")[0]
        if kind == 7:
            return (7, raw)
        return (kind, raw)
    return data


def _parse_reg_file(path):
    """The keys of a Wine registry file as {lower-case key below the root:
    {lower-case name: value}}, and its symbolic links (the keys Wine shares
    between the views) as {lower-case key: lower-case target below the root}."""
    keys, links = {}, {}
    if not os.path.exists(path):
        return keys, links
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = re.sub(r"\\\n\s*", "", text)
    current = None
    is_link = False
    for line in text.split("\n"):
        if line.startswith("["):
            name = _unescape(line[1:line.rindex("]")]).lower()
            current = keys.setdefault(name, {})
            is_link = False
            continue
        if current is None or not line or line[0] == ";":
            continue
        if line == "#link":
            is_link = True
            continue
        if line[0] == "#":
            continue
        if line.startswith("@="):
            current[""] = _decode_value(line[2:])
            continue
        match = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
        if match:
            value_name = _unescape(match.group(1)).lower()
            value = _decode_value(match.group(2))
            if is_link and value_name == "symboliclinkvalue":
                target = value[1].decode("utf-16-le").lower()
                links[name] = re.sub(r"^\\registry\\(machine|user\\[^\\]+)\\", "", target)
                continue
            current[value_name] = value
    return keys, links


def _read_view(path, root, view, hives):
    """Adds the keys of one registry file as a program of `view` sees them:
    in a 64-bit prefix the 32-bit view of HKEY_LOCAL_MACHINE\\Software is its
    Wow6432Node, with the links to the shared keys followed."""
    keys, links = _parse_reg_file(path)
    children = {}
    for name in list(keys) + list(links):
        while name:
            parent, _, child = name.rpartition("\\")
            children.setdefault(parent, set()).add(child)
            name = parent

    def stored(name):
        """Follows the links in a stored key name."""
        for _ in range(16):
            parts = name.split("\\")
            for i in range(1, len(parts) + 1):
                head = "\\".join(parts[:i])
                if head in links:
                    name = "\\".join([links[head]] + parts[i:])
                    break
            else:
                return name
        return name

    def walk(seen_as, name):
        name = stored(name)
        hives[(root + "\\" + seen_as).lower() if seen_as else root.lower()] = keys.get(name, {})
        own = children.get(name, set())
        for child in own:
            walk(seen_as + "\\" + child if seen_as else child,
                 name + "\\" + child if name else child)
        # Below Classes the 32-bit view holds only the redirected keys (CLSID,
        # Interface, ...); the others are the shared ones beside it.
        shared, _, node = name.rpartition("\\")
        if node == "wow6432node" and shared != "software":
            for child in children.get(shared, set()) - own - {"wow6432node"}:
                walk(seen_as + "\\" + child, shared + "\\" + child)

    redirected = (view == 32 and root == "HKEY_LOCAL_MACHINE"
                  and "wow6432node" in children.get("software", ()))
    for top in children.get("", ()):
        walk(top, "software\\wow6432node" if redirected and top == "software" else top)
