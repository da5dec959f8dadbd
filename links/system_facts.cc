#include "links/system_facts.h"

#include "core/context.h"
#include "core/numbers.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kLocaleNameCapacity = 16;
constexpr std::uint32_t kGeoNameCapacity = 8;
constexpr std::int32_t kGeoIdNotAvailable = -1;
constexpr std::uint16_t kSuitePersonal = 0x200;
constexpr std::uint16_t kSuiteEmbeddedNt = 0x40;
constexpr int kSmTabletPc = 86;
constexpr int kSmMediaCenter = 87;
constexpr int kSmStarter = 88;

}  // namespace

std::optional<Text> LocaleTag(const Context& ctx, std::uint32_t lcid) {
  const auto language =
      ctx.os.system.GetLocaleInfo(lcid, platform::sys::kLocaleIso639LangName, kLocaleNameCapacity);
  if (!language) return std::nullopt;
  const auto country = ctx.os.system.GetLocaleInfo(lcid, platform::sys::kLocaleIso3166CountryName,
                                                   kLocaleNameCapacity);
  if (!country) return std::nullopt;
  return *language + u"-" + *country;
}

Text UserCountryCode(const Context& ctx) {
  const auto nation = ctx.os.system.GetUserGeoNation();
  if (!nation || *nation == kGeoIdNotAvailable) return Text();
  return ctx.os.system.GetGeoIso2(*nation, kGeoNameCapacity).value_or(Text());
}

Text FileVersionText(std::uint32_t most_significant, std::uint32_t least_significant) {
  return DecimalText(most_significant >> 16) + u"." + DecimalText(most_significant & 0xFFFF) +
         u"." + DecimalText(least_significant >> 16) + u"." +
         DecimalText(least_significant & 0xFFFF);
}

std::uint32_t LegacyEditionNumber(const Context& ctx, const platform::OsVersion& version) {
  if (version.product_type != platform::sys::kNtWorkstation) return 0;
  std::uint32_t edition = 4;
  if (version.suite_mask & kSuitePersonal) {
    edition = 1;
  } else if (version.suite_mask & kSuiteEmbeddedNt) {
    edition = 8;
  }
  if (ctx.os.system.GetSystemMetrics(kSmMediaCenter) != 0) {
    edition = 9;
  } else if (ctx.os.system.GetSystemMetrics(kSmTabletPc) != 0) {
    edition = 7;
  } else if (ctx.os.system.GetSystemMetrics(kSmStarter) != 0) {
    edition = 0;
  }
  return edition;
}

}  // namespace ombrix
