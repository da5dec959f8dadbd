"""The stub's own dialogs on screen, driven as a user would: the welcome page in
every language and its flag as carried, its cancel question, the one-language
layout, the elevation retry dialog, the starting notice and the message boxes.
They run in dialog_probe, a test program with the stub's resources, because
under Wine the stub itself is always elevated and never needs the elevation
dialogs."""

import os
import re
import subprocess
import tempfile
import time
import unittest

import uidriver
import prefix_harness as harness
from uidriver import MESSAGE_BOX_TEXT, NO, YES

NEXT, COMBO, CUSTOM = 1, 1003, 1004
HEADING, RECOMMENDATION, HEADING_UPPER, RECOMMENDATION_UPPER, LABEL = 1005, 1006, 1007, 1008, 1009
NOTICE_FRAME, NOTICE_SIGN, NOTICE_TEXT = 1012, 1013, 1014
RETRY, CANCEL, RETRY_HEADING, RETRY_TEXT = 4, 2, 2003, 2004
STARTING_TEXT, STARTING_PROGRESS = 2007, 1016

ENGLISH_TITLE = "Ombrix Kelvane 2012 Installation"
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Tag, native name and title of every language, in drop-down order, with
# the titles exactly as the product shows them.
LANGUAGES = [
    ("da-DK", "Dansk", "Ombrix Kelvane 2012-Installation"),
    ("de-DE", "Deutsch", "Ombrix Kelvane 2012-Installation"),
    ("en-GB", "English", ENGLISH_TITLE),
    ("en-US", "English", ENGLISH_TITLE),
    ("es-ES", "Español", "Instalación deOmbrix Kelvane 2012"),
    ("fr-FR", "Français", "Installation de Ombrix Kelvane 2012"),
    ("it-IT", "Italiano", "Installa Ombrix Kelvane 2012"),
    ("ja-JP", "日本語", "Ombrix Kelvane 2012  インストール"),
    ("ko-KR", "한국어", "Ombrix Kelvane 2012 설치"),
    ("nl-NL", "Nederlands", "Ombrix Kelvane 2012- Installatie"),
    ("pl-PL", "Polski", "Instalacja programu Ombrix Kelvane 2012"),
    ("pt-BR", "Português", "Ombrix Kelvane 2012-Instalação"),
    ("ru-RU", "Русский", "Установка Ombrix Kelvane 2012"),
    ("zh-CN", "中文", "安装 Ombrix Kelvane 2012"),
    ("zh-TW", "繁體中文", None),
]
EN_US = 3  # preselected: the prefix's UI language is en-US


def carried_flag(tag):
    """The rows, top first, of the flag bitmap that ui/stub_ui.rc carries for
    the tag, as RGB bytes (the stub's art is 24-bit)."""
    name = "IDB_FLAG_" + tag.replace("-", "_").upper()
    with open(os.path.join(SOURCE, "ui", "stub_ui.rc"), encoding="utf-8") as f:
        found = re.search(r"^%s BITMAP \"([^\"]+)\"" % name, f.read(), re.M)
    with open(harness.artifact("ui", "art", found.group(1)), "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    assert int.from_bytes(data[28:30], "little") == 24, found.group(1)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        bgr = data[start:start + width * 3]
        rows.append(bytes(b for i in range(0, len(bgr), 3) for b in bgr[i:i + 3][::-1]))
    return rows if height < 0 else rows[::-1]


def window_pixels(display, window_dump):
    """The window's rectangle of the screen: (width, RGB bytes row by row)."""
    left, top, right, bottom = window_dump.rect
    with tempfile.TemporaryDirectory() as folder:
        full = display.screenshot(os.path.join(folder, "screen.png"))
        pixels = subprocess.run(
            ["convert", full, "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
             "+repage", "-depth", "8", "rgb:-"], check=True, capture_output=True,
            timeout=60).stdout
    return right - left, pixels


def holds_block(width, pixels, rows):
    """Whether the picture holds the rows, pixel for pixel, somewhere."""
    stride = width * 3
    start = pixels.find(rows[0])
    while start != -1:
        if start % 3 == 0 and start % stride + len(rows[0]) <= stride and all(
                pixels[start + i * stride:start + i * stride + len(row)] == row
                for i, row in enumerate(rows)):
            return True
        start = pixels.find(rows[0], start + 1)
    return False


class DialogTest(unittest.TestCase):
    def screen(self):
        """A fresh prefix on a display of its own."""
        self.display, self.prefix, self.driver = uidriver.fresh_screen(self)

    def start(self, probe, *args):
        """The probe showing a dialog, on a fresh screen unless one is ready."""
        if getattr(self, "prefix", None) is None or getattr(self, "probe", None) is not None:
            self.screen()
        self.probe = uidriver.start(self.prefix, harness.artifact("tools", probe + ".exe"), *args)

    def finish(self):
        """The probe's printed results once it has ended."""
        result = self.probe.wait(timeout=60)
        self.assertEqual(result.code, 0, result.output)
        return dict(line.split(" ", 1) for line in result.output.split("\n")
                    if " " in line and not line.startswith("EXIT="))

    def welcome(self, probe="dialog_probe", action=1, major=0):
        self.start(probe, "welcome", action, major)
        return self.driver.wait_window(control=COMBO)


class WelcomePageTest(DialogTest):
    def test_every_language_on_screen(self):
        """Each language of the drop-down, chosen in turn, retitles the page; a
        screenshot of each goes to the build tree."""
        window = self.welcome(action=3, major=10)
        first = self.driver.dump(window)
        self.assertEqual([item[0] for item in first.items[COMBO]], [l[1] for l in LANGUAGES])
        self.assertEqual([item[1:] for item in first.items[COMBO]], [(i, i) for i in range(15)])
        self.assertTrue(first.image_list[COMBO])
        self.assertEqual(first.selection[COMBO], EN_US)
        self.assertEqual(first.caption, ENGLISH_TITLE)
        self.assertEqual(first.text(NEXT), "Next >")

        shots = os.path.join(harness.build_dir(), "screenshots")
        sizes = set()
        for index, (tag, _, title) in enumerate(LANGUAGES):
            self.driver.select(window, COMBO, index)
            seen = self.driver.settle(
                window, lambda w: w.selection[COMBO] == index and
                (title is None or w.caption == title))
            self.assertEqual(seen.selection[COMBO], index, tag)
            if title is not None:
                self.assertEqual(seen.caption, title, tag)
            for control in (NEXT, CUSTOM, HEADING, RECOMMENDATION, LABEL, NOTICE_TEXT):
                self.assertTrue(seen.text(control), "%s: %d has no text" % (tag, control))
            self.assertTrue(seen.text(NEXT).endswith(" >"), tag)
            path = os.path.join(shots, "welcome-%s.png" % tag)
            width, height = uidriver.screenshot_of(self.display, seen, path)
            left, top, right, bottom = seen.rect
            self.assertEqual((width, height), (right - left, bottom - top), tag)
            self.assertGreater(os.path.getsize(path), 10000, tag)
            sizes.add((width, height))
        self.assertEqual(len(sizes), 1)
        self.driver.click(window, NEXT)
        self.assertEqual(self.finish()["result"], str(len(LANGUAGES) - 1))

    def test_preselected_flag_drawn_as_carried(self):
        """The closed drop-down shows the preselected language's flag with
        the carried bitmap's own pixels: none missing, none recoloured."""
        window = self.welcome()
        flag = carried_flag(LANGUAGES[EN_US][0])
        deadline = time.time() + harness.scaled(30)
        while not holds_block(*window_pixels(self.display, self.driver.dump(window)), flag):
            self.assertLess(time.time(), deadline, "no en-US flag on screen as carried")
            time.sleep(0.2)
        self.driver.click(window, NEXT)
        self.finish()

    def test_cancel_question_no_then_yes(self):
        """No keeps the page as it was; Yes asks in the preselected language,
        names the 2011 product, opens the cancelled-upgrade page and ends with -1."""
        self.screen()
        self.prefix.record_browser()
        self.start("dialog_probe", "welcome", 3, 10)
        window = self.driver.wait_window(control=COMBO)
        self.driver.select(window, COMBO, 1)
        self.driver.tick(window, CUSTOM)
        before = self.driver.settle(window, lambda w: w.selection[COMBO] == 1 and
                                    w.controls[CUSTOM].checked)
        self.driver.key(window, "escape")
        question = self.driver.answer(ENGLISH_TITLE, NO)
        self.assertEqual(
            question,
            "Are you sure you want to cancel the installation of Ombrix Kelvane 2012?\n\n"
            "You can easily return to Ombrix Kelvane 2011 at a later stage by reinstalling it.\n"
            "Ombrix Kelvane 2012 includes all the functions of the previous version plus some "
            "additional brand new functions.")
        after = self.driver.dump(window)
        self.assertEqual(after.caption, before.caption)
        self.assertEqual(after.selection[COMBO], 1)
        self.assertTrue(after.controls[CUSTOM].checked)

        self.driver.close(window)
        self.driver.answer(ENGLISH_TITLE, YES)
        results = self.finish()
        self.assertEqual(results["result"], "-1")
        self.assertEqual(results["custom"], "0")
        links = self.prefix.links()
        self.assertEqual(len(links), 1, links)
        self.assertIn("/link/?target=cancelationduringupgrade&", links[0])

    def test_next_with_custom_installation(self):
        """Next returns the chosen position and the ticked box."""
        window = self.welcome()
        self.driver.select(window, COMBO, 5)
        self.driver.tick(window, CUSTOM)
        self.driver.settle(window, lambda w: w.controls[CUSTOM].checked)
        self.driver.click(window, NEXT)
        results = self.finish()
        self.assertEqual(results["result"], "5")
        self.assertEqual(results["custom"], "1")

    def test_notice_only_for_an_upgrade(self):
        """Action 3 shows the frame with the sign and the hidden text inside it;
        action 1 shows neither."""
        window = self.welcome(action=3)
        seen = self.driver.dump(window)
        self.assertTrue(seen.visible(NOTICE_FRAME))
        self.assertTrue(seen.visible(NOTICE_SIGN))
        self.assertFalse(seen.visible(NOTICE_TEXT))
        self.assertEqual(seen.controls[NOTICE_SIGN].parent, NOTICE_FRAME)
        self.assertEqual(seen.controls[NOTICE_TEXT].parent, NOTICE_FRAME)
        self.assertEqual(seen.text(NOTICE_TEXT),
                         "Your currently installed version of Ombrix Kelvane will be "
                         "automatically removed.")
        self.driver.click(window, NEXT)
        self.finish()

    def test_no_notice_otherwise(self):
        window = self.welcome(action=1)
        seen = self.driver.dump(window)
        self.assertFalse(seen.visible(NOTICE_FRAME))
        self.assertFalse(seen.visible(NOTICE_SIGN))
        self.assertEqual(seen.controls[NOTICE_SIGN].parent, 0)
        self.driver.click(window, NEXT)
        self.finish()

    def test_one_pack_hides_the_language_row(self):
        """With only the es-ES pack the page has no language row, shows the
        upper heading in Spanish and Next gives 0."""
        window = self.welcome(probe="dialog_probe_single")
        seen = self.driver.dump(window)
        for control in (COMBO, LABEL, HEADING, RECOMMENDATION):
            self.assertFalse(seen.visible(control), control)
        for control in (HEADING_UPPER, RECOMMENDATION_UPPER):
            self.assertTrue(seen.visible(control), control)
        self.assertEqual(seen.caption, "Instalación deOmbrix Kelvane 2012")
        uidriver.screenshot_of(self.display, seen, os.path.join(
            harness.build_dir(), "screenshots", "welcome-single-es-ES.png"))
        self.driver.click(window, NEXT)
        self.assertEqual(self.finish()["result"], "0")


# The welcome page's upgrade layout as a screen reader reads it, by language:
# each control's name from its own text ("own") or from the static just
# above it in z-order ("label"). The pictures are not in it: they show no
# text and a screen reader passes them as graphics.
READER_NAMES = {
    "en-US": [
        (NEXT, "own", "Next >"),
        (COMBO, "label", "Language:"),
        (CUSTOM, "own", "Custom installation"),
        (HEADING, "own", "Welcome to the installation of Ombrix Kelvane 2012"),
        (RECOMMENDATION, "own", "Before installation, we recommend that you save all files and "
                                "close all programs."),
        (LABEL, "own", "Language:"),
        (NOTICE_FRAME, "own", "Your currently installed version of Ombrix Kelvane will be "
                              "automatically removed."),
    ],
    "de-DE": [
        (NEXT, "own", "Weiter >"),
        (COMBO, "label", "Sprache:"),
        (CUSTOM, "own", "Benutzerdefinierte Installation"),
        (HEADING, "own", "Willkommen bei der Installation von Ombrix Kelvane 2012"),
        (RECOMMENDATION, "own", "Wir empfehlen Ihnen, vor der Installation alle Dateien zu "
                                "speichern und alle Programme zu schließen."),
        (LABEL, "own", "Sprache:"),
        (NOTICE_FRAME, "own", "Ihre derzeit installierte Version von Ombrix Kelvane wird "
                              "automatisch entfernt."),
    ],
}
# The tab key's round from the first focus, which is on Next.
TAB_ROUND = [NEXT, COMBO, CUSTOM, NEXT]


class ScreenReaderTest(DialogTest):
    """The welcome page as a screen reader and a keyboard-only user meet it.

    Names from a control's own text are asked of oleacc
    (AccessibleObjectFromWindow, get_accName), which Wine answers as
    Windows' proxies do. Names from a label are not: Wine's oleacc gives a
    ComboBoxEx no name at all, where Windows' proxy takes the text of the
    static just above it in z-order; so the test reads the z-order, and that
    static's own name through oleacc."""

    def spoken(self, view, control_id, source):
        if source == "own":
            return view.control(control_id).name
        label = view.before(control_id)
        self.assertEqual(label.window_class, "Static", control_id)
        return label.name

    def test_welcome_page_for_a_screen_reader_and_the_keyboard(self):
        window = self.welcome(action=3, major=10)
        view = self.driver.reader(window)
        self.assertEqual(view.focus, NEXT)
        german = [language[0] for language in LANGUAGES].index("de-DE")
        for tag in ("en-US", "de-DE"):
            if tag == "de-DE":
                self.driver.select(window, COMBO, german)
                self.driver.settle(window, lambda w: w.text(LABEL) == "Sprache:")
                view = self.driver.reader(window)
            for control_id, source, name in READER_NAMES[tag]:
                self.assertEqual(self.spoken(view, control_id, source), name,
                                 "%s: %d" % (tag, control_id))
        self.assertEqual(view.before(COMBO).id, LABEL)

        tab_stops = [c.id for c in view.controls if c.visible and c.tabstop]
        self.assertEqual(tab_stops, [NEXT, COMBO, CUSTOM])
        reached = [view.focus]
        for _ in TAB_ROUND[1:]:
            self.driver.key(window, "tab")
            deadline = time.time() + harness.scaled(10)
            while self.driver.reader(window).focus == reached[-1] and time.time() < deadline:
                time.sleep(0.1)
            reached.append(self.driver.reader(window).focus)
        self.assertEqual(reached, TAB_ROUND)
        self.driver.click(window, NEXT)
        self.assertEqual(self.finish()["result"], str(german))


class SmallDialogTest(DialogTest):
    def test_starting_dialog_closes_itself_and_not_by_escape(self):
        """Escape and the close message leave the notice open; it closes by
        itself after three seconds with 1."""
        self.start("dialog_probe", "starting")
        # All in one driver as soon as the notice shows: its three seconds
        # run from then on.
        window, steps = self.driver.wait_window_then(
            [("dump",), ("key", "escape"), ("close",), ("gone", 500)], ENGLISH_TITLE,
            control=STARTING_PROGRESS)
        seen = uidriver.Window(steps[0][0])
        self.assertEqual(seen.text(STARTING_TEXT),
                         "The installation of Ombrix Kelvane 2012 will start in a few seconds...")
        self.assertEqual(steps[3][1], 1, "the notice closed on Escape or the close message")
        self.assertTrue(self.driver.gone(window, timeout=10))
        results = self.finish()
        self.assertEqual(results["result"], "1")
        self.assertGreaterEqual(int(results["elapsed"]), 2900)
        self.assertEqual(results["language"], "en-US")

    def test_starting_dialog_enter_closes_at_once(self):
        self.start("dialog_probe", "starting")
        self.driver.wait_window_then([("key", "enter")], ENGLISH_TITLE, control=STARTING_PROGRESS)
        results = self.finish()
        self.assertEqual(results["result"], "1")
        self.assertLess(int(results["elapsed"]), 2900)

    def test_retry_dialog(self):
        """Retry gives 4; Escape and the close box give -1."""
        for action, expected in (("retry", "4"), ("escape", "-1"), ("close", "-1")):
            with self.subTest(action):
                self.start("dialog_probe", "retry")
                window = self.driver.wait_window(ENGLISH_TITLE, control=RETRY_HEADING)
                seen = self.driver.dump(window)
                self.assertEqual(seen.text(RETRY), "Retry")
                self.assertEqual(seen.text(CANCEL), "Cancel")
                self.assertEqual(seen.text(RETRY_HEADING),
                                 "Confirm the installation of Ombrix Kelvane 2012")
                if action == "retry":
                    self.driver.click(window, RETRY)
                elif action == "escape":
                    self.driver.key(window, "escape")
                else:
                    self.driver.close(window)
                self.assertEqual(self.finish()["result"], expected)

    def test_version_messages(self):
        """The version messages carry the untranslated product name as caption
        and return the button pressed; an unknown kind shows nothing."""
        for kind, button, expected in ((0, "ok", "1"), (2, NO, "7"), (2, YES, "6")):
            with self.subTest(kind=kind, button=button):
                self.start("dialog_probe", "version", kind, "{00000000-1111-2222-3333-444444444444}")
                text = self.driver.answer("Ombrix Kelvane", button)
                self.assertIn("Ombrix Kelvane", text)
                self.assertEqual(self.finish()["result"], expected)
        self.start("dialog_probe", "version", 5, "{00000000-1111-2222-3333-444444444444}")
        self.assertEqual(self.finish()["result"], "6")


if __name__ == "__main__":
    unittest.main()
