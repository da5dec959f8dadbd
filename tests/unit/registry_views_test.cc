// The fake registry's WoW64 views, which the stub's registry tests rely on:
// a 32-bit program on 64-bit Windows sees HKEY_LOCAL_MACHINE\Software through
// its own view except the keys Windows shares; on 32-bit Windows the view
// flags change nothing.
#include <gtest/gtest.h>

#include "platform/error_codes.h"
#include "platform/fake/fake_registry.h"

namespace ombrix {
namespace {

using platform::RegRoot;
namespace reg = platform::reg;
using View = fake::FakeRegistry::View;

// Whether a value written through one view is read through another, with the
// calls the stub makes (no flag is the 32-bit view of a 32-bit program).
TEST(RegistryViewsTest, WhatEachViewSees) {
  struct Case {
    const char* what;
    bool windows64;
    RegRoot root;
    const char16_t* path;
    View written;
    std::uint32_t read_flag;
    bool seen;
  } cases[] = {
      {"own key, same view", true, RegRoot::LocalMachine, u"Software\\Ombrix", View::k32, 0, true},
      {"own key, 64-bit value, default view", true, RegRoot::LocalMachine, u"Software\\Ombrix",
       View::k64, 0, false},
      {"own key, 64-bit value, 64-bit flag", true, RegRoot::LocalMachine, u"Software\\Ombrix",
       View::k64, reg::kWow64_64Key, true},
      {"own key, 32-bit value, 64-bit flag", true, RegRoot::LocalMachine, u"Software\\Ombrix",
       View::k32, reg::kWow64_64Key, false},
      {"own key, 32-bit value, 32-bit flag", true, RegRoot::LocalMachine, u"Software\\Ombrix",
       View::k32, reg::kWow64_32Key, true},
      {"uninstall entries are redirected", true, RegRoot::LocalMachine,
       u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X", View::k64, 0, false},
      {"the machine GUID's key is redirected", true, RegRoot::LocalMachine,
       u"Software\\Microsoft\\Cryptography", View::k64, 0, false},
      {"the Winlogon key is redirected", true, RegRoot::LocalMachine,
       u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", View::k64, 0, false},
      {"a shared key below a redirected one", true, RegRoot::LocalMachine,
       u"Software\\Microsoft\\Cryptography\\Services\\X", View::k64, 0, true},
      {"Classes are shared", true, RegRoot::LocalMachine, u"Software\\Classes\\https\\shell",
       View::k64, 0, true},
      {"class ids below them are not", true, RegRoot::LocalMachine,
       u"Software\\Classes\\CLSID\\{X}", View::k64, 0, false},
      {"policies are shared", true, RegRoot::LocalMachine, u"SOFTWARE\\Policies\\X", View::k32,
       reg::kWow64_64Key, true},
      {"System is shared", true, RegRoot::LocalMachine,
       u"system\\currentcontrolset\\control\\safeboot", View::k64, 0, true},
      {"the user's Software is shared", true, RegRoot::CurrentUser, u"Software\\Ombrix\\Setup",
       View::k64, 0, true},
      {"the user's class ids are not", true, RegRoot::CurrentUser, u"Software\\Classes\\CLSID\\{X}",
       View::k64, 0, false},
      {"32-bit Windows: one registry", false, RegRoot::LocalMachine, u"Software\\Ombrix", View::k64,
       0, true},
      {"32-bit Windows: the 64-bit flag is ignored", false, RegRoot::LocalMachine,
       u"Software\\Ombrix", View::k32, reg::kWow64_64Key, true},
  };
  for (const auto& c : cases) {
    fake::FakeRegistry registry;
    if (c.windows64) registry.Use64BitWindows();
    registry.SetString(c.root, c.path, u"Value", u"x", c.written);
    platform::RegKey key(registry);
    const bool seen = key.Open(c.root, c.path, reg::kRead | c.read_flag) == 0 &&
                      key.Query(u"Value", nullptr, nullptr, nullptr) == 0;
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

// Both flags at once are refused; a subkey opened through a handle stays in
// the handle's view unless the call names another.
TEST(RegistryViewsTest, FlagsOnOpens) {
  fake::FakeRegistry registry;
  registry.Use64BitWindows();
  registry.SetString(RegRoot::LocalMachine, u"Software\\Ombrix\\Setup", u"", u"64", View::k64);
  registry.SetString(RegRoot::LocalMachine, u"Software\\Ombrix\\Setup", u"", u"32", View::k32);

  platform::RegKey both(registry);
  EXPECT_EQ(both.Open(RegRoot::LocalMachine, u"Software\\Ombrix",
                      reg::kRead | reg::kWow64_32Key | reg::kWow64_64Key),
            platform::error::kInvalidParameter);

  platform::RegKey parent(registry);
  ASSERT_EQ(parent.Open(RegRoot::LocalMachine, u"Software\\Ombrix", reg::kRead | reg::kWow64_64Key),
            0u);
  for (const auto& [flag, expected] :
       {std::pair<std::uint32_t, Text>{0, u"64"}, {reg::kWow64_32Key, u"32"}}) {
    platform::RegKey setup(registry);
    ASSERT_EQ(setup.OpenSub(parent, u"Setup", reg::kRead | flag), 0u);
    Text value;
    EXPECT_TRUE(setup.ReadString(u"", &value));
    EXPECT_EQ(value, expected);
  }
}

}  // namespace
}  // namespace ombrix
