#include "install/setup_state.h"

#include <algorithm>
#include <vector>

#include "core/context.h"
#include "core/guid_text.h"
#include "core/text_edits.h"
#include "platform/error_codes.h"
#include "platform/registry.h"

namespace ombrix {

namespace {

using platform::RegKey;
using platform::RegRoot;

constexpr std::uint32_t kCreateAccess =
    platform::reg::kRead | platform::reg::kSetValue | platform::reg::kCreateSubKey;
constexpr std::uint32_t kIdentifierBytes = 128;
constexpr std::uint32_t kValueNameBytes = 520;
constexpr char16_t kGeneration2011[] = u"OBK2011";
constexpr char16_t kGeneration2010[] = u"OBK2010";

// A REG_SZ value read into a buffer of `capacity` bytes, up to its first null.
bool ReadText(const RegKey& key, const Text& name, std::uint32_t capacity, Text* text) {
  std::vector<std::uint8_t> buffer(capacity, 0);
  std::uint32_t type = 0;
  std::uint32_t size = capacity;
  if (key.Query(name, &type, buffer.data(), &size) != 0 || type != platform::reg::kSz) {
    return false;
  }
  *text = platform::RegistryText(buffer.data(), std::min(size, capacity));
  return true;
}

bool IsGuidText(const Text& text) {
  platform::Guid guid;
  return ParseGuid(text, &guid);
}

// The identifier an earlier generation left in its subkey: the subkey's
// default value names the value that holds it.
bool EarlierGenerationId(const RegKey& setup, Text* id) {
  RegKey generation(setup.capability());
  if (generation.OpenSub(setup, kGeneration2011, platform::reg::kRead) != 0 &&
      generation.OpenSub(setup, kGeneration2010, platform::reg::kRead) != 0) {
    return false;
  }
  Text name;
  if (!ReadText(generation, Text(), kValueNameBytes, &name) || name.empty()) return false;
  Text value;
  if (!ReadText(generation, name, kIdentifierBytes, &value) || !IsGuidText(value)) return false;
  *id = value;
  return true;
}

}  // namespace

void EnsureSetupId(const Context& ctx) {
  const Text path = WithTrailingBackslash(u"Software\\Ombrix\\Setup");
  RegKey setup(ctx.os.registry);
  if (const std::uint32_t opened = setup.Open(RegRoot::LocalMachine, path, platform::reg::kRead);
      opened != 0) {
    // Only a missing key gets a new identifier: a key that exists but does
    // not open may hold the machine's own, which a create would overwrite.
    if (opened != platform::error::kFileNotFound) return;
    const auto guid = ctx.os.system.CreateGuid();
    if (!guid) return;
    if (setup.Create(RegRoot::LocalMachine, path, kCreateAccess) != 0 &&
        setup.Create(RegRoot::CurrentUser, path, kCreateAccess) != 0) {
      return;
    }
    setup.SetString(Text(), GuidText(*guid));
    return;
  }
  if (setup.Open(RegRoot::LocalMachine, path, platform::reg::kRead | platform::reg::kSetValue) !=
      0) {
    return;
  }
  Text current;
  if (ReadText(setup, Text(), kIdentifierBytes, &current) && IsGuidText(current)) return;

  Text migrated;
  if (EarlierGenerationId(setup, &migrated)) {
    if (setup.SetString(Text(), migrated) == 0) {
      setup.DeleteSubKey(kGeneration2011);
      setup.DeleteSubKey(kGeneration2010);
    }
    return;
  }
  if (const auto guid = ctx.os.system.CreateGuid()) setup.SetString(Text(), GuidText(*guid));
}

bool PreinstallModeSet(const Context& ctx) {
  // The 32-bit view first, then the 64-bit one. The key alone decides nothing:
  // the stub's own records create "Software\Ombrix" in the 32-bit view, so a
  // value set only in the 64-bit view is looked for there too. On a 32-bit
  // Windows the second open finds the same key again.
  for (const std::uint32_t view : {platform::reg::kWow64_32Key, platform::reg::kWow64_64Key}) {
    RegKey key(ctx.os.registry);
    if (key.Open(RegRoot::LocalMachine, u"Software\\Ombrix", platform::reg::kRead | view) != 0) {
      continue;
    }
    std::uint8_t data[4] = {0, 0, 0, 0};
    std::uint32_t size = sizeof data;
    const std::uint32_t result = key.Query(u"PreinstallMode", nullptr, data, &size);
    if (result == platform::error::kFileNotFound) continue;
    // The type is not examined, but a value of another size is not a 32-bit number.
    if (result != 0 || size != sizeof data) return false;
    return (data[0] | (data[1] << 8) | (data[2] << 16) |
            (static_cast<std::uint32_t>(data[3]) << 24)) == 1;
  }
  return false;
}

Text UserDefinedInstallText(const Context& ctx) {
  return Text(u"USERDEFINST=") + (ctx.Languages.CustomInstallation ? u"1" : u"0") + u" " +
         ctx.Affiliate.PropertyText;
}

}  // namespace ombrix
