#include "links/session_records.h"

#include "core/context.h"
#include "core/numbers.h"
#include "platform/files.h"

namespace ombrix {

namespace {

using platform::RegKey;
using platform::RegRoot;

constexpr char16_t kProductKey[] = u"SOFTWARE\\Ombrix\\Kelvane\\";
constexpr std::uint32_t kCreateAccess =
    platform::reg::kRead | platform::reg::kSetValue | platform::reg::kCreateSubKey;
// The session record's values, in the order they are written.
constexpr const char16_t* kSessionValues[] = {u"SID", u"Install", u"Download", u"Flags"};

Text TwoDigits(std::uint16_t value) {
  Text digits = DecimalText(value);
  return digits.size() < 2 ? u"0" + digits : digits;
}

}  // namespace

Text SessionDataKey(const Context& ctx) {
  return Text(kProductKey) + u"SIDData\\" + ctx.Affiliate.AffiliateId;
}

Text ProductVersionKey(const Context& ctx) {
  const auto version = ctx.os.system.ModuleFileVersion();
  if (!version) return kProductKey;
  return Text(kProductKey) + DecimalText(version->first >> 16) + u".0";
}

Text SessionTimeText(const platform::SystemTime& time) {
  return DecimalText(time.year) + u"-" + TwoDigits(time.month) + u"-" + TwoDigits(time.day) + u" " +
         TwoDigits(time.hour) + u":" + TwoDigits(time.minute) + u":" + TwoDigits(time.second);
}

void RecordSession(const Context& ctx) {
  Text download;
  const Text module = ctx.os.files.ModuleFileName(platform::file::kMaxPath);
  if (!module.empty()) {
    auto written = ctx.os.files.LastWriteTime(module);
    // Started by a path this session does not see: the first process read it.
    if (!written) written = ctx.Relaunch.HandedOn.Written;
    if (written) download = SessionTimeText(*written);
  }
  const Text install = SessionTimeText(ctx.os.system.GetSystemTime());

  RegKey key(ctx.os.registry);
  if (key.Create(RegRoot::LocalMachine, SessionDataKey(ctx), kCreateAccess) != 0) return;
  const auto flags = static_cast<std::uint32_t>(LeadingInteger(ctx.Affiliate.AffiliateIdFlags));
  const bool whole = key.SetString(kSessionValues[0], ctx.Affiliate.AffiliateId) == 0 &&
                     key.SetString(kSessionValues[1], install) == 0 &&
                     key.SetString(kSessionValues[2], download) == 0 &&
                     key.SetDword(kSessionValues[3], flags) == 0;
  if (whole) return;
  // The four values are one record: this run's install time beside an
  // earlier run's download time would misdate the session, so a write that
  // fails takes all four away, as if nothing had been recorded.
  for (const char16_t* name : kSessionValues) key.DeleteValue(name);
}

void MarkCurrentSession(const Context& ctx) {
  RegKey key(ctx.os.registry);
  if (key.Create(RegRoot::LocalMachine, ProductVersionKey(ctx), kCreateAccess) != 0) return;
  key.SetString(u"CurSID", ctx.Affiliate.AffiliateId);
}

void ClearCurrentSession(const Context& ctx) {
  RegKey key(ctx.os.registry);
  if (key.Open(RegRoot::LocalMachine, ProductVersionKey(ctx), platform::reg::kAllAccess) != 0) {
    return;
  }
  key.DeleteValue(u"CurSID");
}

}  // namespace ombrix
