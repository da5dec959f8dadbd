#include "install/installed_version.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/installed_product.h"
#include "install/registry_string.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"

namespace ombrix {

namespace {

constexpr std::uint32_t kVersionCapacity = 32;
constexpr char16_t kCompatibilityKey[] = u"Software\\Ombrix\\Setup\\Compatibility\\1";
// The 2010 product generation is the oldest that counts as an earlier generation.
constexpr std::uint16_t kOldestEarlierGeneration = kMajor2010;

std::uint32_t QueryVersionString(const Context& ctx, const Text& code, Text* version) {
  return ctx.os.installer.GetProductInfo(code, u"VersionString", kVersionCapacity, version);
}

bool IsWideSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Reads a number at `*at` the way wcstoul(base 10) does and leaves `*at` where
// wcstoul's end pointer would be: after the digits, or unmoved when there are
// none. The value saturates well above 65535 instead of wrapping.
std::uint32_t ReadNumber(TextView text, std::size_t* at) {
  std::size_t i = *at;
  while (i < text.size() && IsWideSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const std::size_t digits_start = i;
  std::uint32_t value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    if (value < 0x10000000u) value = value * 10 + static_cast<std::uint32_t>(text[i] - u'0');
    ++i;
  }
  if (i == digits_start) return 0;
  *at = i;
  // wcstoul negates: any negative number but zero lands far above 65535.
  return negative && value != 0 ? 0xFFFFFFFFu : value;
}

bool ReadPart(TextView text, std::size_t* at, bool dot_required, std::uint16_t* part) {
  const std::uint32_t value = ReadNumber(text, at);
  if (value >= 0x10000u) return false;
  if (dot_required) {
    if (*at >= text.size() || text[*at] != u'.') return false;
    ++*at;
  }
  *part = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

std::uint32_t QueryInstalledVersion(Context& ctx, const Text& product_code, Text* version) {
  if (QueryVersionString(ctx, product_code, version) == 0) return 0;

  Text compatible_code;
  if (ReadRegistryString(ctx, kCompatibilityKey, u"ProductCode", &compatible_code) &&
      !compatible_code.empty() && QueryVersionString(ctx, compatible_code, version) == 0) {
    ctx.Installed.InstalledProductCode = compatible_code;
    return 0;
  }

  const bool first_found = QueryVersionString(ctx, settings::kFallbackProductCode1, version) == 0;
  if (first_found) ctx.Installed.InstalledProductCode = settings::kFallbackProductCode1;
  Text second;
  const std::uint32_t result = QueryVersionString(ctx, settings::kFallbackProductCode2, &second);
  if (result == 0) {
    ctx.Installed.InstalledProductCode = settings::kFallbackProductCode2;
    *version = second;
  }
  // A copy found under the first fallback code is installed even when the
  // second code is unknown: otherwise it would be neither removed nor upgraded.
  if (first_found &&
      (result == platform::error::kUnknownProduct || result == platform::error::kUnknownProperty)) {
    return 0;
  }
  return result;
}

std::int32_t ParseVersion(const Text* text, VersionNumbers version) {
  if (text == nullptr) return kEInvalidArg;
  std::uint16_t parts[4] = {0, 0, 0, 0};
  std::size_t at = 0;
  if (!ReadPart(*text, &at, true, &parts[0]) || !ReadPart(*text, &at, true, &parts[1]) ||
      !ReadPart(*text, &at, false, &parts[2])) {
    return kEFail;
  }
  if (at < text->size() && (*text)[at] == u'.') {
    ++at;
    if (!ReadPart(*text, &at, false, &parts[3])) return kEFail;
  }
  for (int i = 0; i < 4; ++i) version[i] = parts[i];
  return 0;
}

std::int32_t DecideConfigureAction(const VersionNumbers installed, const VersionNumbers package) {
  if (installed[0] == package[0] && installed[1] == package[1] && installed[2] == package[2] &&
      installed[3] == package[3]) {
    return kActionSameVersion;
  }
  if (installed[0] < package[0] && installed[0] >= kOldestEarlierGeneration) {
    return kActionEarlierGeneration;
  }
  if (installed[0] > package[0]) return kActionNewerInstalled;
  for (int i = 1; i < 4; ++i) {
    if (installed[i] != package[i]) {
      return package[i] > installed[i] ? kActionOlderSameGeneration : kActionNewerInstalled;
    }
  }
  // Only the majors differ here (a major below 9): nothing says the package is newer.
  return kActionNewerInstalled;
}

std::int32_t GetRequiredMsiConfigureAction(Context& ctx, const Text& product_code,
                                           const std::uint16_t version[4], std::int32_t* action) {
  *action = kActionUndecided;
  ctx.Installed.InstalledProductCode = product_code;
  Text text;
  const std::uint32_t result = QueryInstalledVersion(ctx, product_code, &text);
  if (result == 0) {
    std::uint16_t installed[4];
    const std::int32_t parsed = ParseVersion(&text, installed);
    if (parsed < 0) ReportFatal(ctx, parsed, u"GetRequiredMsiConfigureAction1");
    ctx.Installed.InstalledMajorVersion = installed[0];
    *action = DecideConfigureAction(installed, version);
    return 0;
  }
  if (result == platform::error::kUnknownProduct || result == platform::error::kUnknownProperty) {
    *action = kActionNotInstalled;
    return 0;
  }
  return FoldWin32Error(static_cast<std::int32_t>(result));
}

}  // namespace ombrix
