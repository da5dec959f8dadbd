#include "core/console.h"

#include <gtest/gtest.h>

#include "platform/error_codes.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using fake::FakeConsole;
using test::FakeRun;
namespace file_type = platform::file_type;

// Beyond U+00FF, beyond the BMP, and a lone surrogate (which UTF-8 cannot hold).
const Text kAnswer = u"\n\u00e9\u20ac \U0001d11e \xd800!\n";
const Text kAnswerOnScreen = u"\r\n\r\n\u00e9\u20ac \U0001d11e \xd800!\r\n";
const char kAnswerUtf8[] = "\r\n\r\n\xc3\xa9\xe2\x82\xac \xf0\x9d\x84\x9e \xef\xbf\xbd!\r\n";

struct ConsoleCase {
  const char* name;
  std::uint32_t attach_error;
  std::uint32_t output_type;  // what the parent handed over as standard output
  bool output_is_console;
  bool on_screen;  // the answer reached the console's screen, as wide text
  bool in_output;  // ... or the standard output handle, as UTF-8
  bool enter;      // one Enter pressed in the console's input
  int detached;
};

// Where an answer goes, whether Enter is pressed in the console's input, and
// whether the stub leaves the console again: only a console the stub
// attached to gets the key, only on the screen it wrote to.
TEST(ConsoleTest, AnswerGoesWhereTheParentLooks) {
  const ConsoleCase cases[] = {
      {"double click", platform::error::kInvalidHandle, file_type::kUnknown, false, false, false,
       false, 0},
      {"before XP", 127, file_type::kUnknown, false, false, false, false, 0},
      {"no console, output piped", platform::error::kInvalidHandle, file_type::kPipe, false, false,
       false, false, 0},
      {"command prompt", 0, file_type::kUnknown, false, true, false, true, 1},
      {"command prompt, console handles handed on", 0, file_type::kChar, true, true, false, true,
       1},
      {"command prompt, > file", 0, file_type::kDisk, false, false, true, false, 1},
      {"command prompt, | findstr", 0, file_type::kPipe, false, false, true, false, 1},
      {"command prompt, > NUL", 0, file_type::kChar, false, false, true, false, 1},
      {"a console of its own (Wine's terminal)", platform::error::kAccessDenied,
       file_type::kUnknown, false, true, false, false, 0},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun run;
    FakeConsole& console = run.fake.console;
    console.attach_error = c.attach_error;
    console.standard_output_type = c.output_type;
    console.standard_output_is_console = c.output_is_console;

    const ParentConsole parent = AttachParentConsole(run.ctx);
    EXPECT_EQ(parent.available(), c.on_screen || c.in_output);
    WriteConsole(run.ctx, parent, kAnswer);
    ReleaseParentConsole(run.ctx, parent);

    EXPECT_EQ(console.written, c.on_screen ? kAnswerOnScreen : Text());
    EXPECT_EQ(std::string(console.standard_output.begin(), console.standard_output.end()),
              c.in_output ? kAnswerUtf8 : "");
    const std::vector<FakeConsole::Key> enter = {{platform::kVirtualKeyReturn, u'\r'}};
    EXPECT_EQ(console.input_keys, c.enter ? enter : std::vector<FakeConsole::Key>());
    EXPECT_EQ(console.detached, c.detached);
  }
}

// A console that takes no text (its window closed meanwhile) is no console:
// the stub leaves it at once and types nothing into it.
TEST(ConsoleTest, ConsoleThatTakesNoTextIsLeft) {
  for (const char* method : {"Console::WriteConsoleText", "Console::WriteStandardOutput"}) {
    SCOPED_TRACE(method);
    FakeRun run;
    run.fake.console.attach_error = 0;
    if (std::string(method) == "Console::WriteStandardOutput") {
      run.fake.console.standard_output_type = file_type::kPipe;
    }
    run.fake.seam.FailEvery(method);
    const ParentConsole parent = AttachParentConsole(run.ctx);
    EXPECT_FALSE(parent.available());
    ReleaseParentConsole(run.ctx, parent);
    EXPECT_EQ(run.fake.console.detached, 1);
    EXPECT_TRUE(run.fake.console.input_keys.empty());
  }
}

}  // namespace
}  // namespace ombrix
