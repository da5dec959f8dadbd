#include "stub/rights.h"

#include "core/context.h"
#include "platform/registry.h"

namespace ombrix {

bool IsVistaOrLater(const Context& ctx) {
  platform::OsVersion version;
  return ctx.os.system.GetVersionExBasic(&version) && version.major >= 6;
}

bool HasInstallRights(const Context& ctx) {
  if (!ctx.os.security.IsAdministratorEnabled()) return false;
  if (!IsVistaOrLater(ctx)) return true;
  const std::uint32_t kind = ctx.os.security.TokenElevationKind();
  return kind == platform::token::kElevationDefault || kind == platform::token::kElevationFull;
}

namespace {

constexpr char16_t kSystemPolicies[] =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// User Account Control is on unless EnableLUA says 0; so it is where the
// value is missing or unreadable.
bool UacEnabled(const Context& ctx) {
  platform::RegKey key(ctx.os.registry);
  if (key.Open(platform::RegRoot::LocalMachine, kSystemPolicies,
               platform::reg::kRead | platform::reg::kWow64_64Key) != 0) {
    return true;
  }
  std::uint32_t type = 0;
  std::uint32_t value = 1;
  std::uint32_t size = sizeof(value);
  if (key.Query(u"EnableLUA", &type, reinterpret_cast<std::uint8_t*>(&value), &size) != 0 ||
      type != platform::reg::kDword || size != sizeof(value)) {
    return true;
  }
  return value != 0;
}

// Where the linked token cannot be read, the prompt may still help.
bool LinkedTokenEnablesAdministrators(const Context& ctx) {
  std::uint32_t attributes = 0;
  if (ctx.os.security.LinkedTokenAdministrators(&attributes) != 0) return true;
  return (attributes & platform::token::kGroupEnabled) != 0;
}

}  // namespace

bool ElevationCanGiveRights(const Context& ctx) {
  if (ctx.Relaunch.ElevatedCopy) return false;
  switch (ctx.os.security.TokenElevationKind()) {
    case platform::token::kElevationFull:
      return false;
    case platform::token::kElevationLimited:
      return LinkedTokenEnablesAdministrators(ctx);
    case platform::token::kElevationDefault:
      // With User Account Control on, a standard user's prompt asks for an
      // administrator's credentials.
      return UacEnabled(ctx);
    default:
      return true;
  }
}

}  // namespace ombrix
