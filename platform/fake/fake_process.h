// The process, its token, console and message boxes as tests see them.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "platform/console.h"
#include "platform/error_codes.h"
#include "platform/process.h"
#include "platform/security.h"
#include "platform/ui.h"

namespace ombrix::fake {

// Thrown by FakeProcess::Exit: the test's stand-in for the end of the process.
struct ProcessExit {
  std::uint32_t code;
};

class FakeProcess : public platform::Process {
 public:
  bool CreateOwnedMutex(const Text& name, std::uint32_t* last_error) override {
    if (fail_mutex) {
      *last_error = platform::error::kAccessDenied;
      return false;
    }
    *last_error = mutexes.insert(name).second ? 0 : platform::error::kAlreadyExists;
    return true;
  }
  std::uint32_t LastError() override { return last_error; }

  std::set<Text> mutexes;  // held by other copies or by this one
  bool fail_mutex = false;
  std::uint32_t last_error = 0;

 protected:
  void EndProcess(std::uint32_t code) override { throw ProcessExit{code}; }
};

class FakeUi : public platform::Ui {
 public:
  struct Box {
    platform::WindowId owner;
    Text text;
    Text caption;
    std::uint32_t flags;
  };

  // Answers in order; without one, OK boxes answer IDOK and question boxes IDNO.
  std::deque<int> answers;
  std::vector<Box> boxes;
  // Runs while each box is up, before it answers (e.g. a Help press).
  std::function<void(const Box&)> while_shown;
  int common_controls_initialised = 0;
  int mouse_moves_sent = 0;

  void InitCommonControls() override { ++common_controls_initialised; }
  void SendMouseMove() override { ++mouse_moves_sent; }

  int MessageBox(platform::WindowId owner, const Text& text, const Text& caption,
                 std::uint32_t flags) override {
    boxes.push_back({owner, text, caption, flags});
    if (while_shown) while_shown(boxes.back());
    if (!answers.empty()) {
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return (flags & 0xF) == platform::mb::kOk ? platform::mb::kIdOk : platform::mb::kIdNo;
  }
};

// A windowed program's console as Windows gives it: none of its own, the
// parent's once attached (or one it had already), and a standard output
// handle only where the parent handed one over.
class FakeConsole : public platform::Console {
 public:
  struct Key {
    std::uint16_t virtual_key;
    char16_t character;
    bool operator==(const Key& other) const {
      return virtual_key == other.virtual_key && character == other.character;
    }
  };

  // ERROR_INVALID_HANDLE: started without a console, the usual double click;
  // ERROR_ACCESS_DENIED: the process has one already (Wine's terminal).
  std::uint32_t attach_error = platform::error::kInvalidHandle;
  // What the parent handed over as standard output: nothing, as for a
  // windowed program started without redirection.
  std::uint32_t standard_output_type = platform::file_type::kUnknown;
  bool standard_output_is_console = false;
  bool has_console = false;  // the parent's once attached, or its own
  int detached = 0;
  Text written;                 // what reached the console's screen
  Bytes standard_output;        // what reached the standard output handle
  std::vector<Key> input_keys;  // pressed into the console's input buffer

  std::uint32_t AttachParent() override {
    if (attach_error == 0 || attach_error == platform::error::kAccessDenied) has_console = true;
    return attach_error;
  }
  std::uint32_t StandardOutputType() override { return standard_output_type; }
  bool StandardOutputIsConsole() override { return has_console && standard_output_is_console; }
  std::uint32_t WriteStandardOutput(const Bytes& bytes) override {
    if (standard_output_type == platform::file_type::kUnknown)
      return platform::error::kInvalidHandle;
    standard_output.insert(standard_output.end(), bytes.begin(), bytes.end());
    return 0;
  }
  std::uint32_t WriteConsoleText(const Text& text) override {
    if (!has_console) return platform::error::kInvalidHandle;
    written += text;
    return 0;
  }
  std::uint32_t WriteConsoleKey(std::uint16_t virtual_key, char16_t character) override {
    if (!has_console) return platform::error::kInvalidHandle;
    input_keys.push_back({virtual_key, character});
    return 0;
  }
  void Detach() override {
    has_console = false;
    ++detached;
  }
};

// An administrator whose token is fully elevated, unless a test says otherwise.
// The linked token follows Windows' rules: only a split token (elevation
// limited or full) has one; it is the full half of a limited token and the
// filtered half of a full one, where an administrator's Administrators group
// is kept for denying only.
class FakeSecurity : public platform::Security {
 public:
  bool administrator = true;
  std::uint32_t elevation = platform::token::kElevationFull;
  // The account is a member of the Administrators, so the full half of its
  // split token enables the group; false for the accounts that elevation
  // gives a full token without it (Backup Operators and the like).
  bool split_token_administrator = true;
  int restarts_requested = 0;

  bool IsAdministratorEnabled() override { return administrator; }
  std::uint32_t TokenElevationKind() override { return elevation; }
  std::uint32_t LinkedTokenAdministrators(std::uint32_t* attributes) override {
    namespace token = platform::token;
    *attributes = 0;
    if (elevation != token::kElevationLimited && elevation != token::kElevationFull) {
      return platform::error::kNoSuchLogonSession;
    }
    if (!split_token_administrator) return 0;
    *attributes = elevation == token::kElevationLimited
                      ? token::kGroupMandatory | token::kGroupEnabledByDefault |
                            token::kGroupEnabled | token::kGroupOwner
                      : token::kGroupUseForDenyOnly;
    return 0;
  }
  void RequestRestart() override { ++restarts_requested; }
};

}  // namespace ombrix::fake
