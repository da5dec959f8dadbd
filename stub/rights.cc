#include "stub/rights.h"

#include "core/context.h"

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

}  // namespace ombrix
