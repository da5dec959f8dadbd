"""The UI driver (tests/wine/programs/ui-driver) from python: finds the stub's windows in
a prefix, reads their controls and acts as the user would."""

import os
import re
import subprocess
import tempfile
import time

import prefix_harness as harness

MESSAGE_BOX_TEXT = 0xFFFF
YES, NO = "yes", "no"

# Wine has neither Segoe UI nor the fonts Windows links to for Chinese,
# Japanese and Korean glyphs. The test prefix gets what a Windows without
# Segoe UI does (Tahoma, XP's dialog font) and a font with those glyphs in
# place of the linked ones.
_FONTS_REG = r"""
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"Segoe UI"="Tahoma"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
""" + "".join('"%s"="WenQuanYi Micro Hei"\n' % face for face in (
    "MS UI Gothic", "SimSun", "PMingLiU", "Gulim", "Microsoft YaHei UI",
    "Microsoft JhengHei UI", "Malgun Gothic", "Yu Gothic UI"))


def fresh_screen(test):
    """A fresh prefix on a display of its own, for the length of `test`:
    (display, prefix, driver). The prefix shows its windows there, with fonts
    for every language."""
    display = harness.Display()
    display.__enter__()
    test.addCleanup(display.__exit__, None, None, None)
    prefix = harness.Prefix(test)
    prefix.use_display(display)
    prefix.reg_import(_FONTS_REG)
    return display, prefix, Driver(prefix)


def _unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)),
                  text)


def _output_file(prefix):
    return tempfile.NamedTemporaryFile(prefix="output-", suffix=".txt", dir=prefix.path,
                                       delete=False)


def run_beside(prefix, exe, *args, timeout=120):
    """Runs a program while another one of the prefix is running, and returns
    its full exit code and output.

    The output goes to a file, not a pipe: when this program's wine happens to
    start the prefix's wineserver, the server keeps the inherited output open
    for as long as it runs, and a pipe would never end."""
    with _output_file(prefix) as out:
        harness.finished(prefix._command(exe, args), env=prefix.env(),
                          stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                          timeout=harness.scaled(timeout))
        path = out.name
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\r", "")
    os.unlink(path)
    return harness.Result(harness._exit_code(text), text)


class Started:
    """A program started in the background whose output goes to a file."""

    def __init__(self, prefix, exe, args):
        self._out = _output_file(prefix)
        self._popen = subprocess.Popen(prefix._command(exe, args), env=prefix.env(),
                                       stdin=subprocess.DEVNULL, stdout=self._out,
                                       stderr=subprocess.STDOUT)
        prefix._background.append(self._popen)

    def wait(self, timeout=120):
        try:
            self._popen.wait(timeout=harness.scaled(timeout))
        except subprocess.TimeoutExpired:
            raise AssertionError("%s did not end within %d s" % (
                " ".join(harness.wine_part(self._popen.args)), harness.scaled(timeout))) from None
        self._out.close()
        with open(self._out.name, encoding="utf-8", errors="replace") as f:
            text = f.read().replace("\r", "")
        return harness.Result(harness._exit_code(text), text)

    def running(self):
        return self._popen.poll() is None


def start(prefix, exe, *args):
    """Starts a windowed program for the driver to work on (see run_beside)."""
    prefix.wait_server()
    return Started(prefix, exe, [str(a) for a in args])


class Control:
    def __init__(self, window_class, visible, checked, parent, text):
        self.window_class = window_class
        self.visible = visible
        self.checked = checked
        self.parent = parent
        self.text = text

    def __repr__(self):
        return "Control(%s, visible=%s, checked=%s, parent=%s, text=%r)" % (
            self.window_class, self.visible, self.checked, self.parent, self.text)


class Window:
    """A window as one dump saw it."""

    def __init__(self, lines):
        self.caption = None
        self.rect = None
        self.controls = {}
        self.items = {}       # drop-down id -> [(text, image, selected image)]
        self.selection = {}   # drop-down id -> index
        self.image_list = {}  # drop-down id -> bool
        for line in lines:
            word, _, rest = line.partition(" ")
            if word == "caption":
                self.caption = _unescape(rest)
            elif word == "rect":
                self.rect = tuple(int(v) for v in rest.split())
            elif word == "control":
                m = re.match(r"(\d+) (\S+) visible=(\d) checked=(\d) parent=(\d+) text=(.*)$", rest)
                self.controls.setdefault(int(m.group(1)), Control(
                    m.group(2), m.group(3) == "1", m.group(4) == "1", int(m.group(5)),
                    _unescape(m.group(6))))
            elif word == "item":
                m = re.match(r"(\d+) (\d+) image=(-?\d+) selected=(-?\d+) (.*)$", rest)
                self.items.setdefault(int(m.group(1)), []).append(
                    (_unescape(m.group(5)), int(m.group(3)), int(m.group(4))))
            elif word == "selection":
                control, index = rest.split()
                self.selection[int(control)] = int(index)
            elif word == "imagelist":
                control, present = rest.split()
                self.image_list[int(control)] = present == "1"

    def text(self, control_id):
        return self.controls[control_id].text

    def visible(self, control_id):
        return self.controls[control_id].visible


class ReaderControl:
    """A control as a screen reader and the tab key meet it."""

    def __init__(self, control_id, window_class, visible, tabstop, name):
        self.id = control_id
        self.window_class = window_class
        self.visible = visible
        self.tabstop = tabstop
        self.name = name    # oleacc's name, None where it gave none
        self.value = None   # a drop-down's value, None where oleacc gave none

    def __repr__(self):
        return "ReaderControl(%d, %s, visible=%s, tabstop=%s, name=%r, value=%r)" % (
            self.id, self.window_class, self.visible, self.tabstop, self.name, self.value)


class ReaderView:
    """A dialog's direct children in z-order, top first, and the focus."""

    def __init__(self, lines):
        self.focus = None
        self.controls = []
        for line in lines:
            word, _, rest = line.partition(" ")
            if word == "focus":
                self.focus = int(rest)
            elif word == "z":
                m = re.match(r"(-?\d+) (\S+) visible=(\d) tabstop=(\d) named=(\d) name=(.*)$",
                             rest)
                self.controls.append(ReaderControl(
                    int(m.group(1)), m.group(2), m.group(3) == "1", m.group(4) == "1",
                    _unescape(m.group(6)) if m.group(5) == "1" else None))
            elif word == "value":
                m = re.match(r"(-?\d+) named=(\d) value=(.*)$", rest)
                if m.group(2) == "1":
                    self.control(int(m.group(1))).value = _unescape(m.group(3))

    def control(self, control_id):
        return next(c for c in self.controls if c.id == control_id)

    def before(self, control_id):
        """The visible control just above this one in z-order, or None."""
        above = None
        for control in self.controls:
            if control.id == control_id:
                return above
            if control.visible:
                above = control
        raise KeyError(control_id)


class Driver:
    def __init__(self, prefix):
        self._prefix = prefix
        self._exe = harness.artifact("tools", "uidriver.exe")

    def _run(self, *args, timeout=120):
        result = run_beside(self._prefix, self._exe, *args, timeout=timeout)
        lines = [line for line in result.output.split("\n")
                 if line and not line.startswith("EXIT=")]
        return result.code, lines

    def wait_window(self, caption=None, window_class="#32770", control=None, timeout=30):
        """The handle of a visible top-level window; fails the test after `timeout` seconds."""
        args = ["wait", int(harness.scaled(timeout) * 1000), window_class or "-", caption or "-"]
        if control is not None:
            args.append(control)
        code, lines = self._run(*args, timeout=timeout + 60)
        if code != 0:
            raise AssertionError("no window %r of class %r with control %r" % (
                caption, window_class, control))
        return lines[-1].split()[1]

    def window_now(self, caption=None, window_class="#32770"):
        """The handle of a visible top-level window as the screen stands, or None."""
        code, lines = self._run("wait", 0, window_class or "-", caption or "-")
        return lines[-1].split()[1] if code == 0 and lines else None

    def wait_window_then(self, steps, caption=None, window_class="#32770", control=None,
                         timeout=30):
        """Waits as wait_window does, then runs `steps`, (command, argument...)
        tuples of the methods below, on the window at once in the same driver
        process, so that no process start comes between them. Returns the
        window and, per step, the lines it printed and its result (0: done;
        for "gone", 1: still open)."""
        args = ["wait", int(harness.scaled(timeout) * 1000), window_class or "-", caption or "-"]
        if control is not None:
            args.append(control)
        for step in steps:
            args += ["then"] + [str(word) for word in step]
        _, lines = self._run(*args, timeout=timeout + 60)
        if not lines or not lines[0].startswith("window "):
            raise AssertionError("no window %r of class %r with control %r" % (
                caption, window_class, control))
        results, printed = [], []
        for line in lines[1:]:
            match = re.match(r"then \S+ (\d+)$", line)
            if match:
                results.append((printed, int(match.group(1))))
                printed = []
            else:
                printed.append(line)
        if len(results) != len(steps):
            raise AssertionError("the driver ran %d of the steps %r: %r" % (
                len(results), steps, lines))
        return lines[0].split()[1], results

    def dump(self, window):
        code, lines = self._run("dump", window)
        if code != 0:
            raise AssertionError("window %s is gone" % window)
        return Window(lines)

    def reader(self, window):
        code, lines = self._run("reader", window)
        if code != 0:
            raise AssertionError("window %s is gone" % window)
        return ReaderView(lines)

    def gone(self, window, timeout=0):
        """True once the window has closed, within `timeout` seconds."""
        code, _ = self._run("gone", window, int(timeout * 1000), timeout=timeout + 60)
        return code == 0

    def select(self, window, control, index):
        self._check(self._run("select", window, control, index), "select")

    def tick(self, window, control):
        self._check(self._run("tick", window, control), "tick")

    def click(self, window, control):
        self._check(self._run("click", window, control), "click")

    def key(self, window, key):
        self._check(self._run("key", window, key), "key")

    def type(self, window, text):
        """Types `text` into the window, brought to the front, as the keyboard would."""
        self._check(self._run("type", window, text), "type")

    def close(self, window):
        self._check(self._run("close", window), "close")

    def answer(self, caption, button, timeout=30):
        """Presses `button` in the message box of that caption; returns its text."""
        code, lines = self._run("answer", int(harness.scaled(timeout) * 1000), caption, button,
                                timeout=timeout + 60)
        if code != 0 or not lines or not lines[-1].startswith("message "):
            raise AssertionError("no message box %r: %r" % (caption, lines))
        return _unescape(lines[-1][len("message "):])

    def settle(self, window, check, timeout=10):
        """Dumps the window until `check(dump)` holds; returns that dump."""
        deadline = time.time() + harness.scaled(timeout)
        while True:
            seen = self.dump(window)
            if check(seen) or time.time() > deadline:
                return seen
            time.sleep(0.2)

    @staticmethod
    def _check(result, what):
        code, lines = result
        if code != 0:
            raise AssertionError("%s failed: %r" % (what, lines))


def screenshot_of(display, window_dump, path):
    """The screen cut to the window's rectangle, as a PNG; returns (width, height)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    left, top, right, bottom = window_dump.rect
    width, height = right - left, bottom - top
    full = path + ".screen.png"
    display.screenshot(full)
    subprocess.run(["convert", full, "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                    "+repage", path], check=True, timeout=60)
    os.unlink(full)
    return png_size(path)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
