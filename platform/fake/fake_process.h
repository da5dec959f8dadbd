// The process and its message boxes as tests see them.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "platform/process.h"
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
      *last_error = 5;
      return false;
    }
    *last_error = mutexes.insert(name).second ? 0 : 183;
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

}  // namespace ombrix::fake
