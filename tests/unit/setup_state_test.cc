#include "install/setup_state.h"

#include "platform/fake/fake_util.h"
#include "tests/unit/install_fixture.h"

namespace ombrix {
namespace {

using platform::RegRoot;
using View = fake::FakeRegistry::View;

constexpr char16_t kSetup[] = u"Software\\Ombrix\\Setup";
constexpr char16_t kNewId[] = u"{0000ABCD-0001-0002-0304-050607080900}";
constexpr char16_t kOldId[] = u"{8e2d35c4-1b9a-4c0e-9f1d-2a3b4c5d6e7f}";
constexpr char16_t kOtherOldId[] = u"{11111111-2222-3333-4444-555555555555}";

Bytes Sz(const Text& text) { return fake::BytesOf(text, true); }

class SetupIdTest : public InstallTest {
 protected:
  void SetUp() override {
    fake.system.guids.push_back({0x0000ABCD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 0}});
  }
  // A subkey of an earlier generation whose default value names "Id".
  void Generation(const Text& subkey, const Text& id) {
    fake.registry.SetString(RegRoot::LocalMachine, Text(kSetup) + u"\\" + subkey, u"", u"Id");
    fake.registry.SetString(RegRoot::LocalMachine, Text(kSetup) + u"\\" + subkey, u"Id", id);
  }
  std::optional<Text> Id(RegRoot root = RegRoot::LocalMachine) {
    return fake.registry.GetString(root, kSetup, u"");
  }
  bool HasSubKey(const Text& name) {
    return fake.registry.KeyExists(RegRoot::LocalMachine, Text(kSetup) + u"\\" + name);
  }
};

// A clean machine gets a new braced upper-case GUID under HKEY_LOCAL_MACHINE.
TEST_F(SetupIdTest, CleanMachine) {
  EnsureSetupId(ctx);
  EXPECT_EQ(Id(), kNewId);
  EXPECT_EQ(fake.registry.OpenKeyCount(), 0u);
}

// Without write access to the machine the user's key takes the identifier;
// without a GUID nothing is created.
TEST_F(SetupIdTest, FallsBackToCurrentUserAndFailsQuietly) {
  fake.registry.DenyWrites(RegRoot::LocalMachine);
  EnsureSetupId(ctx);
  EXPECT_FALSE(Id().has_value());
  EXPECT_EQ(Id(RegRoot::CurrentUser), kNewId);

  test::FakeRun clean;
  clean.fake.system.fail_create_guid = true;
  EnsureSetupId(clean.ctx);
  EXPECT_FALSE(clean.fake.registry.KeyExists(RegRoot::LocalMachine, kSetup));
}

// A Setup key that exists but does not open keeps the identifier it holds.
TEST_F(SetupIdTest, KeyThatDoesNotOpenKeepsItsIdentifier) {
  fake.registry.CreateKeyForTest(RegRoot::LocalMachine, kSetup);
  fake.registry.SetString(RegRoot::LocalMachine, kSetup, u"", kOldId);
  fake.registry.DenyOpen(RegRoot::LocalMachine, kSetup);
  EnsureSetupId(ctx);
  EXPECT_EQ(Id(), kOldId);
  EXPECT_FALSE(Id(RegRoot::CurrentUser).has_value());
}

// The identifier's fate for each state of the Setup key and the
// generations' subkeys.
TEST_F(SetupIdTest, MigrationCases) {
  struct Case {
    const char* what;
    std::optional<Bytes> current;  // default value of the Setup key, a REG_SZ
    std::optional<Text> id2011;    // nullopt: no OBK2011 subkey
    std::optional<Text> id2010;
    Text expected;
    bool subkeys_deleted;
  } cases[] = {
      {"valid identifier kept", Sz(kOtherOldId), Text(kOldId), std::nullopt, kOtherOldId, false},
      {"2011 identifier taken as read", Sz(u""), Text(kOldId), Text(kOtherOldId), kOldId, true},
      {"2010 only when 2011 is missing", Sz(u"abc"), std::nullopt, Text(kOldId), kOldId, true},
      {"2010 not consulted when 2011 has nothing usable", std::nullopt, Text(u"not a guid"),
       Text(kOldId), kNewId, false},
      {"no earlier generation", Sz(u"abc"), std::nullopt, std::nullopt, kNewId, false},
      {"an over-long default value is no identifier", Sz(Text(kOtherOldId) + Text(40, u' ')),
       Text(kOldId), std::nullopt, kOldId, true},
      // The value is read into 128 bytes: an identifier with nulls up to them is
      // one, with one character more it is not read.
      {"an identifier in 128 bytes", Sz(Text(kOtherOldId) + Text(25, u'\0')), Text(kOldId),
       std::nullopt, kOtherOldId, false},
      {"an identifier in 130 bytes", Sz(Text(kOtherOldId) + Text(26, u'\0')), Text(kOldId),
       std::nullopt, kOldId, true},
      {"an identifier without its terminator", fake::BytesOf(kOtherOldId, false), Text(kOldId),
       std::nullopt, kOtherOldId, false},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.system.guids.push_back({0x0000ABCD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 0}});
    run.fake.registry.CreateKeyForTest(RegRoot::LocalMachine, kSetup);
    if (c.current) {
      run.fake.registry.SetValue(RegRoot::LocalMachine, kSetup, u"", platform::reg::kSz,
                                 *c.current);
    }
    for (const auto& [name, id] : {std::pair{u"OBK2011", c.id2011}, {u"OBK2010", c.id2010}}) {
      if (!id) continue;
      const Text key = Text(kSetup) + u"\\" + name;
      run.fake.registry.SetString(RegRoot::LocalMachine, key, u"", u"Id");
      run.fake.registry.SetString(RegRoot::LocalMachine, key, u"Id", *id);
    }
    EnsureSetupId(run.ctx);
    EXPECT_EQ(run.fake.registry.GetString(RegRoot::LocalMachine, kSetup, u""), c.expected)
        << c.what;
    for (const char16_t* name : {u"OBK2011", u"OBK2010"}) {
      const bool had = name == Text(u"OBK2011") ? c.id2011.has_value() : c.id2010.has_value();
      EXPECT_EQ(run.fake.registry.KeyExists(RegRoot::LocalMachine, Text(kSetup) + u"\\" + name),
                had && !c.subkeys_deleted)
          << c.what;
    }
    EXPECT_EQ(run.fake.registry.OpenKeyCount(), 0u) << c.what;
  }
}

// The subkey's default value names the value that holds the identifier,
// read into 520 bytes: a name of 259 characters is read; an empty name, or
// one of 260 characters, gives no identifier.
TEST_F(SetupIdTest, NameOfTheEarlierIdentifier) {
  const struct {
    std::size_t length;
    bool migrated;
  } cases[] = {{0, false}, {1, true}, {259, true}, {260, false}};
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.system.guids.push_back({0x0000ABCD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 0}});
    const Text generation = Text(kSetup) + u"\\OBK2011";
    const Text name(c.length, u'n');
    run.fake.registry.SetString(RegRoot::LocalMachine, kSetup, u"", u"abc");
    run.fake.registry.SetString(RegRoot::LocalMachine, generation, u"", name);
    run.fake.registry.SetString(RegRoot::LocalMachine, generation, name, kOldId);
    EnsureSetupId(run.ctx);
    EXPECT_EQ(run.fake.registry.GetString(RegRoot::LocalMachine, kSetup, u""),
              c.migrated ? kOldId : kNewId)
        << c.length;
    EXPECT_EQ(run.fake.registry.KeyExists(RegRoot::LocalMachine, generation), !c.migrated)
        << c.length;
  }
}

class PreinstallModeTest : public InstallTest {};

// Only the 32-bit number 1 counts. The 32-bit view is read first; the 64-bit
// view only when the 32-bit one lacks the value, also when the stub's own
// records have made the 32-bit key.
TEST_F(PreinstallModeTest, Values) {
  struct Stored {
    std::uint32_t type;
    Bytes data;
  };
  const Stored one{platform::reg::kDword, {1, 0, 0, 0}};
  const Stored two{platform::reg::kDword, {2, 0, 0, 0}};
  const Stored zero{platform::reg::kDword, {0, 0, 0, 0}};
  const Stored binary_one{platform::reg::kBinary, {1, 0, 0, 0}};
  const Stored text_one{platform::reg::kSz, {'1', 0, 0, 0}};
  const Stored one_byte{platform::reg::kBinary, {1}};
  const Stored three_bytes{platform::reg::kBinary, {1, 0, 0}};
  const Stored five_bytes{platform::reg::kBinary, {1, 0, 0, 0, 0}};
  const Stored eight_bytes{11u, {1, 0, 0, 0, 0, 0, 0, 0}};
  struct Case {
    const char* what;
    bool windows64;
    std::optional<Stored> in32;
    std::optional<Stored> in64;
    bool key32;  // "Software\Ombrix" exists in the 32-bit view (with other values)
    bool set;
  } cases[] = {
      {"DWORD 1", false, one, std::nullopt, true, true},
      {"binary of four bytes", false, binary_one, std::nullopt, true, true},
      {"DWORD 2", false, two, std::nullopt, true, false},
      {"text 1", false, text_one, std::nullopt, true, false},
      {"one byte", false, one_byte, std::nullopt, true, false},
      {"three bytes", false, three_bytes, std::nullopt, true, false},
      {"five bytes", false, five_bytes, std::nullopt, true, false},
      {"eight bytes", false, eight_bytes, std::nullopt, true, false},
      {"32-bit Windows, key without the value", false, std::nullopt, std::nullopt, true, false},
      {"32-bit Windows, no key", false, std::nullopt, std::nullopt, false, false},
      {"64-bit: in the 32-bit view", true, one, std::nullopt, true, true},
      {"64-bit: only in the 64-bit view", true, std::nullopt, one, false, true},
      {"64-bit: only in the 64-bit view, 32-bit key made by the stub", true, std::nullopt, one,
       true, true},
      {"64-bit: 0 in the 32-bit view wins over 1", true, zero, one, true, false},
      {"64-bit: 1 in the 32-bit view wins over 0", true, one, zero, true, true},
      {"64-bit: key missing in both views", true, std::nullopt, std::nullopt, false, false},
      {"64-bit: key without the value in both views", true, std::nullopt, std::nullopt, true,
       false},
      {"64-bit: text in the 32-bit view is not passed over", true, text_one, one, true, false},
      {"64-bit: eight bytes in the 32-bit view are not passed over", true, eight_bytes, one, true,
       false},
      {"64-bit: text only in the 64-bit view", true, std::nullopt, text_one, true, false},
      {"64-bit: one byte only in the 64-bit view", true, std::nullopt, one_byte, true, false},
      {"64-bit: eight bytes only in the 64-bit view", true, std::nullopt, eight_bytes, true, false},
      {"64-bit: binary of four bytes only in the 64-bit view", true, std::nullopt, binary_one, true,
       true},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    auto& registry = run.fake.registry;
    if (c.windows64) registry.Use64BitWindows();
    if (c.key32) registry.SetString(RegRoot::LocalMachine, u"Software\\Ombrix", u"Other", u"x");
    if (c.in32) {
      registry.SetValue(RegRoot::LocalMachine, u"Software\\Ombrix", u"PreinstallMode", c.in32->type,
                        c.in32->data, View::k32);
    }
    if (c.in64) {
      registry.SetValue(RegRoot::LocalMachine, u"Software\\Ombrix", u"PreinstallMode", c.in64->type,
                        c.in64->data, View::k64);
    }
    EXPECT_EQ(PreinstallModeSet(run.ctx), c.set) << c.what;
    EXPECT_EQ(registry.OpenKeyCount(), 0u) << c.what;
  }
}

// The custom-installation choice and the affiliate text.
TEST_F(InstallTest, UserDefinedInstallText) {
  EXPECT_EQ(UserDefinedInstallText(ctx), u"USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64");
  ctx.Languages.CustomInstallation = true;
  ctx.Affiliate.PropertyText = u"AFFILIATEID=1004711 AFFILIATEIDFLAGS=#8";
  EXPECT_EQ(UserDefinedInstallText(ctx), u"USERDEFINST=1 AFFILIATEID=1004711 AFFILIATEIDFLAGS=#8");
}

}  // namespace
}  // namespace ombrix
