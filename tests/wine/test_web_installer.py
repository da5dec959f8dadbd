"""The web-installer argument as the help link reports it, through the real
stub: started without a display, the welcome page cannot appear, so each run
ends as a cancellation that opens the install-help page."""

import unittest

import prefix_harness as harness


class WebInstallerLinkTest(unittest.TestCase):
    def test_ob_wi_for_each_start(self):
        cases = [
            ((), "0"),
            (("/webinstaller",), "1"),
            (("/webinstaller-admin",), "2"),
            (("/webinstaller-nodialog",), "3"),
            # Upper case is not the web-installer argument.
            (("/WEBINSTALLER",), "0"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                p = harness.Prefix(self)
                p.record_browser()
                self.assertEqual(p.run(harness.stub(), *args).code, 0)
                links = p.links()
                self.assertEqual(len(links), 1, links)
                self.assertIn("target=installhelp&errorcode=1602&ob_wi=%s&action=1&" % expected,
                              links[0])


if __name__ == "__main__":
    unittest.main()
