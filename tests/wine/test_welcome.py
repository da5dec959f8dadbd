"""The real stub's interactive run on screen: the welcome page walked through
as a user would, its cancel question, and the version message before it."""

import unittest

import uidriver
import prefix_harness as harness
from uidriver import NO, YES

NEXT, COMBO, CUSTOM = 1, 1003, 1004
ENGLISH_TITLE = "Ombrix Kelvane 2012 Installation"
BASE_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\BasePackage"
PACK_RECORD = r"HKEY_LOCAL_MACHINE\Software\OmbrixTest\LanguagePack"


class InteractiveTest(unittest.TestCase):
    def setUp(self):
        self.display, self.prefix, self.driver = uidriver.fresh_screen(self)

    def start_stub(self, *args):
        """The stub, past the warning an untagged copy shows first."""
        self.prefix.record_browser()
        self.stub = uidriver.start(self.prefix, harness.stub(), *args)
        self.driver.answer("extract_aidconfig2", "ok", timeout=120)

    def welcome(self):
        window = self.driver.wait_window(control=COMBO, timeout=120)
        return window, self.driver.dump(window)

    def finish(self):
        return self.stub.wait(timeout=300).code

    def test_walk_through_the_welcome_page(self):
        """German chosen, custom installation ticked: the German pack and the
        base package are installed with its tag and USERDEFINST=1."""
        self.start_stub()
        window, page = self.welcome()
        names = [item[0] for item in page.items[COMBO]]
        german = names.index("Deutsch")
        self.driver.select(window, COMBO, german)
        self.driver.tick(window, CUSTOM)
        self.driver.settle(window, lambda w: w.controls[CUSTOM].checked and
                           w.caption == "Ombrix Kelvane 2012-Installation")
        self.driver.click(window, NEXT)
        self.assertEqual(self.finish(), 0)
        self.assertEqual(self.prefix.reg_keys(PACK_RECORD), ["de-de"])
        self.assertEqual(self.prefix.reg_get(BASE_RECORD, "LANGSTRING"), "de-DE")
        self.assertEqual(self.prefix.reg_get(BASE_RECORD, "TRANSFORMS"), ":de-DE")
        self.assertEqual(self.prefix.reg_get(BASE_RECORD, "USERDEFINST"), "1")

    def test_cancel_question_no_then_yes(self):
        """No keeps the page with its state; Yes ends the run with 0 after the
        install-help page for the cancellation, and nothing is installed."""
        self.start_stub()
        window, _ = self.welcome()
        self.driver.tick(window, CUSTOM)
        self.driver.settle(window, lambda w: w.controls[CUSTOM].checked)
        self.driver.key(window, "escape")
        self.assertEqual(self.driver.answer(ENGLISH_TITLE, NO),
                         "Are you sure you want to cancel the installation of Ombrix Kelvane 2012?")
        page = self.driver.dump(window)
        self.assertTrue(page.controls[CUSTOM].checked)
        self.assertEqual(page.caption, ENGLISH_TITLE)

        self.driver.key(window, "escape")
        self.driver.answer(ENGLISH_TITLE, YES)
        self.assertEqual(self.finish(), 0)
        links = self.prefix.links()
        self.assertEqual(len(links), 1, links)
        self.assertIn("/link/?target=installhelp&errorcode=1602&ob_wi=0&action=1&", links[0])
        self.assertIsNone(self.prefix.reg_values(BASE_RECORD))
        self.assertEqual(self.prefix.reg_keys(PACK_RECORD), [])

    def test_older_build_answered_no_installs_nothing(self):
        """An older build of this version: the question names both versions;
        No ends the run with 0 and leaves the installed copy as it was."""
        self.prefix.install_msi(harness.artifact("packages", "test", "base-lower-build.msi"))
        before = self.prefix.reg_values(BASE_RECORD)
        self.start_stub()
        text = self.driver.answer("Ombrix Kelvane", NO, timeout=120)
        self.assertRegex(text, r"^Ombrix Kelvane version 12\.\d+\.\d+\.\d+ is already installed\. "
                               r"You must remove the existing version before you install Ombrix "
                               r"Kelvane version 12\.")
        self.assertEqual(self.finish(), 0)
        self.assertEqual(self.prefix.reg_values(BASE_RECORD), before)
        self.assertEqual(self.prefix.reg_keys(PACK_RECORD), [])


class NoScreenTest(unittest.TestCase):
    def test_welcome_page_that_cannot_appear_cancels(self):
        """Without a display the welcome page cannot be created: the run ends
        with 0 as a cancellation, with the install-help page and nothing
        installed."""
        prefix = harness.Prefix(self)
        prefix.record_browser()
        self.assertEqual(prefix.run(harness.stub()).code, 0)
        links = prefix.links()
        self.assertEqual(len(links), 1, links)
        self.assertIn("/link/?target=installhelp&errorcode=1602&", links[0])
        self.assertIsNone(prefix.reg_values(BASE_RECORD))
        self.assertEqual(prefix.reg_keys(PACK_RECORD), [])


if __name__ == "__main__":
    unittest.main()
