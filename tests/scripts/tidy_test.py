"""scripts/tidy fails on a finding in a product source and names it, fails on
a source that does not parse, leaves tests alone, and parses the win32
build's sources with mingw-w64's headers: run with the project's own
.clang-tidy over a small tree of sources and compile databases."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TIDY = os.path.join(ROOT, "scripts", "tidy.py")
MINGW_CXX = "i686-w64-mingw32-g++-win32"

USE_AFTER_MOVE = """#include <string>
#include <utility>
std::size_t Moved(std::string text) {
  std::string taken = std::move(text);
  return text.size() + taken.size();
}
"""
CLEAN = """#include <string>
std::size_t Sized(const std::string& text) { return text.size(); }
"""
UNPARSED = """#include "core/no_such_header.h"
"""
# Needs the C and C++ headers of mingw-w64, not the host's.
WINDOWS = """#include <windows.h>
#include <string>
std::size_t SystemFolderLength() {
  wchar_t folder[MAX_PATH] = L"";
  if (::GetSystemDirectoryW(folder, MAX_PATH) == 0) return 0;
  return std::wstring(folder).size();
}
"""

ROWS = [
    # (what core/text_size.cc holds, exit code, in the output, not in the output)
    (USE_AFTER_MOVE, 1, "core/text_size.cc:5:10: error: 'text' used after it was moved",
     "tests/unit"),
    (UNPARSED, 1, "'core/no_such_header.h' file not found", "tests/unit"),
    (CLEAN, 0, "no findings in 2 sources", "tests/unit"),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def database(tree, preset, compiler, sources):
    folder = os.path.join(tree, "build", preset)
    entries = [{"directory": folder, "file": os.path.join(tree, source),
                "command": "%s -DUNICODE -I%s -std=c++17 -c %s" % (compiler, tree,
                                                                  os.path.join(tree, source))}
               for source in sources]
    write(os.path.join(folder, "compile_commands.json"), json.dumps(entries))


@unittest.skipUnless(shutil.which("clang-tidy-14") and shutil.which(MINGW_CXX),
                     "clang-tidy-14 or mingw-w64 missing (scripts/setup installs them)")
class TidyTest(unittest.TestCase):
    def test_findings_fail_in_product_sources_only(self):
        for source, code, present, absent in ROWS:
            with tempfile.TemporaryDirectory() as tree:
                shutil.copy(os.path.join(ROOT, ".clang-tidy"), tree)
                write(os.path.join(tree, "core", "text_size.cc"), source)
                write(os.path.join(tree, "tests", "unit", "text_size_test.cc"), USE_AFTER_MOVE)
                write(os.path.join(tree, "platform", "win32", "system_folder.cc"), WINDOWS)
                database(tree, "host", "c++", ["core/text_size.cc", "tests/unit/text_size_test.cc"])
                database(tree, "win32", MINGW_CXX, ["platform/win32/system_folder.cc"])
                run = subprocess.run([sys.executable, TIDY, "2", tree], capture_output=True,
                                     text=True)
                output = run.stdout + run.stderr
                self.assertEqual(run.returncode, code, output)
                self.assertIn(present, output)
                self.assertNotIn(absent, output)


if __name__ == "__main__":
    unittest.main()
