// A fake platform with a run context on it, for tests of the start-up logic.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>

#include "core/context.h"
#include "platform/fake/fake_platform.h"

namespace ombrix::test {

struct FakeRun {
  explicit FakeRun(std::initializer_list<const char16_t*> args = {}) : ctx(fake.platform()) {
    ctx.Arguments.push_back(u"C:\\Downloads\\OmbrixSetup.exe");
    for (const char16_t* arg : args) ctx.Arguments.push_back(arg);
  }
  // Runs `body`; the exit code when it ended the process, nullopt when it returned.
  std::optional<std::uint32_t> ExitOf(const std::function<void()>& body) {
    try {
      body();
    } catch (const fake::ProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }

  // The user's desktop: Explorer's window, whose shell then opens the pages
  // of an elevated run.
  void ShowDesktop() { fake.shell.windows[u"Progman"] = 0x10010; }

  fake::FakePlatform fake;
  Context ctx;
};

}  // namespace ombrix::test
