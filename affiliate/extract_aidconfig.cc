#include "affiliate/extract_aidconfig.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "affiliate/affiliate_tag.h"
#include "affiliate/tag_extractor.h"
#include "core/context.h"
#include "core/failure.h"
#include "core/numbers.h"

namespace ombrix {
namespace {

constexpr std::uint32_t kModulePathCapacity = 1024;

// Reads the executable's tag as property text; on failure shows the warning
// of the step that failed.
bool ReadOwnTag(const Context& ctx, Text* property_text) {
  const Text path = ctx.os.files.ModuleFileName(kModulePathCapacity);
  if (path.empty()) {
    ShowNoAidConfigWarning(ctx, u"extract_aidconfig0", Text());
    return false;
  }
  TagExtractor extractor(ctx.os.files);
  if (!extractor.MapFile(path)) {
    // Started by a path this session does not see: the first process read it.
    if (const auto& handed = ctx.Relaunch.HandedOn.Tag) {
      *property_text = PropertyTextFromTag(handed->data(), handed->size());
      return true;
    }
    ShowNoAidConfigWarning(ctx, u"extract_aidconfig1", path);
    return false;
  }
  std::int32_t size = 0;
  if (!extractor.ReadTag(&size, nullptr)) {
    ShowNoAidConfigWarning(ctx, u"extract_aidconfig2", path);
    return false;
  }
  std::vector<std::uint8_t> tag(static_cast<std::size_t>(size));
  if (!extractor.ReadTag(&size, tag.data())) {
    ShowNoAidConfigWarning(ctx, u"extract_aidconfig3", path);
    return false;
  }
  *property_text = PropertyTextFromTag(tag.data(), tag.size());
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadTagText(const Context& ctx, const Text& path,
                                                     std::size_t most_bytes) {
  TagExtractor extractor(ctx.os.files);
  std::int32_t size = 0;
  if (!extractor.MapFile(path) || !extractor.ReadTag(&size, nullptr) || size < 1 ||
      static_cast<std::size_t>(size) - 1 > most_bytes) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> tag(static_cast<std::size_t>(size));
  if (!extractor.ReadTag(&size, tag.data())) return std::nullopt;
  tag.pop_back();
  return tag;
}

void ShowNoAidConfigWarning(const Context& ctx, const Text& caption, const Text& file_name) {
  const std::uint32_t last_error = ctx.os.process.LastError();
  const Text text = u"No AID Config found. Using default values.\r\nGetLastError(): " +
                    DecimalText(last_error) + u"\r\nFileName: " + file_name;
  ctx.os.ui.MessageBox(0, text, caption, platform::mb::kIconWarning | platform::mb::kOk);
}

void extract_aidconfig(Context& ctx) {
  if (!ReadOwnTag(ctx, &ctx.Affiliate.PropertyText)) return;
  AffiliateTagSettings settings = ParseAffiliatePropertyText(ctx.Affiliate.PropertyText);
  if (!settings.Rejection.empty()) ReportFatal(ctx, kMalformedTagCode, settings.Rejection);
  ctx.Affiliate.AffiliateId = std::move(settings.AffiliateId);
  ctx.Affiliate.AffiliateIdFlags = std::move(settings.AffiliateIdFlags);
  if (settings.ToolbarMode) ctx.Toolbar.ToolbarMode = *settings.ToolbarMode;
}

}  // namespace ombrix
