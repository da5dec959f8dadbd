#include "core/desktop_session.h"

#include "core/context.h"
#include "core/user_task.h"
#include "platform/sessions.h"

namespace ombrix {

bool DesktopUserPresent(const Context& ctx) {
  std::uint32_t flags = 0;
  if (!ctx.os.sessions.ProcessWindowStationFlags(&flags) ||
      (flags & platform::winsta::kVisible) == 0) {
    return false;
  }
  Text user;
  if (!ctx.os.sessions.QueryCurrentSession(platform::wts::kUserName, &user)) return true;
  return !user.empty();
}

std::optional<Text> LoggedOnAccount(const Context& ctx) {
  std::optional<Text> account = SessionUserName(ctx);
  // A session nobody is logged on to names no user after the backslash.
  if (!account || account->back() == u'\\') return std::nullopt;
  return account;
}

}  // namespace ombrix
