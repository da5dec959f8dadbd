"""The one decision of how 32-bit Windows code runs, on machines of every kind:
each row fakes what the machine can do and gives the road and its reason."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
import wine32  # noqa: E402


class Facts:
    """A machine as a row describes it; asking a fact the decision must not
    need for that row fails the row."""

    def __init__(self, i386=None, userns=None, binfmt=None, qemu="absent", runs=None):
        self._answers = {"i386_runs": i386, "user_namespaces": userns, "binfmt_misc": binfmt,
                         "qemu_version": qemu, "emulation_runs": runs}

    def _answer(self, name):
        answer = self._answers[name]
        if answer is None or answer == "absent" and name != "qemu_version":
            raise AssertionError("asked %s, which this row leaves open" % name)
        return None if answer == "absent" else answer

    def __getattr__(self, name):
        return lambda: self._answer(name)


NEW = (10, 0)
GOOD = dict(userns=True, binfmt=True, qemu=NEW, runs=True)

ROWS = [
    # setting, facts, mode, words the reason holds
    (None, Facts(i386=True), "native", "this kernel runs 32-bit code"),
    ("auto", Facts(i386=True), "native", "this kernel runs 32-bit code"),
    ("native", Facts(i386=True), "native", "OMBRIX_WINE32=native"),
    ("native", Facts(i386=False), "impossible", "OMBRIX_WINE32=native, but this kernel runs no"),
    (None, Facts(i386=False, **GOOD), "emulated", "this kernel runs no 32-bit code"),
    # A machine that runs 32-bit code takes the emulated road when told to,
    # without asking whether it could go natively.
    ("emulated", Facts(**GOOD), "emulated", "OMBRIX_WINE32=emulated"),
    (None, Facts(i386=False, userns=False), "impossible", "no user namespace can be made"),
    (None, Facts(i386=False, userns=True, binfmt=False), "impossible",
     "no binfmt_misc of its own"),
    ("emulated", Facts(userns=True, binfmt=True, qemu="absent"), "impossible",
     "qemu-user is not installed"),
    # Debian 12's own qemu hangs Wine; the first version that runs it is the edge.
    (None, Facts(i386=False, userns=True, binfmt=True, qemu=(7, 2)), "impossible",
     "qemu-user 7.2 hangs Wine"),
    (None, Facts(i386=False, userns=True, binfmt=True, qemu=(9, 2)), "impossible",
     "qemu-user 9.2 hangs Wine"),
    (None, Facts(i386=False, userns=True, binfmt=True, qemu=NEW, runs=True), "emulated",
     "this kernel runs no 32-bit code"),
    (None, Facts(i386=False, userns=True, binfmt=True, qemu=NEW, runs=False), "impossible",
     "did not run a 32-bit program"),
    ("Emulated", Facts(), "impossible", "auto, native or emulated, not 'Emulated'"),
    ("", Facts(i386=True), "native", "this kernel runs 32-bit code"),
]


class RoadTest(unittest.TestCase):
    def test_each_machine_gets_its_road_and_reason(self):
        for setting, facts, mode, words in ROWS:
            with self.subTest(setting=setting, facts=facts._answers):
                chosen = wine32.decide(setting, facts)
                self.assertEqual(chosen.mode, mode)
                self.assertIn(words, chosen.reason)
                self.assertTrue(chosen.line().startswith("32-bit Windows code: " + mode + " ("))
                # Where no road works, the message says what would fix it.
                self.assertEqual(chosen.fix is not None, mode == "impossible")

    def test_emulated_waits_are_longer(self):
        self.assertGreater(wine32.decide("emulated", Facts(**GOOD)).time_scale,
                           wine32.decide("native", Facts(i386=True)).time_scale)


if __name__ == "__main__":
    unittest.main()
