/*
 * Maps a language tag to its position in one fixed table and uses that position to fetch the
 * record, the short code or a dialog text. The same index selects a row here and in
 * kTextsByLanguage, so the two must keep the same order.
 */
#include "ui/language_table.h"

#include <array>

#include "ui/language_texts.h"
#include "ui/resource_ids.h"

namespace ombrix {
namespace {

constexpr std::array<LanguageRecord, kLanguageCount> kLanguageTable = {{
    {u"da-DK", u"Dansk", IDB_FLAG_DA_DK, u"da"},
    {u"de-DE", u"Deutsch", IDB_FLAG_DE_DE, u"ge"},
    {u"en-GB", u"English", IDB_FLAG_EN_GB, u"us"},
    {u"en-US", u"English", IDB_FLAG_EN_US, u"us"},
    {u"es-ES", u"Español", IDB_FLAG_ES_ES, u"sp"},
    {u"fr-FR", u"Français", IDB_FLAG_FR_FR, u"fr"},
    {u"it-IT", u"Italiano", IDB_FLAG_IT_IT, u"it"},
    {u"ja-JP", u"日本語", IDB_FLAG_JA_JP, u"jp"},
    {u"ko-KR", u"한국어", IDB_FLAG_KO_KR, u"ko"},
    {u"nl-NL", u"Nederlands", IDB_FLAG_NL_NL, u"nl"},
    {u"pl-PL", u"Polski", IDB_FLAG_PL_PL, u"pl"},
    {u"pt-BR", u"Português", IDB_FLAG_PT_BR, u"pb"},
    {u"ru-RU", u"Русский", IDB_FLAG_RU_RU, u"ru"},
    {u"zh-CN", u"中文", IDB_FLAG_ZH_CN, u"zh"},
    {u"zh-TW", u"繁體中文", IDB_FLAG_ZH_TW, u"zt"},
}};

}  // namespace

// The index is not checked; it has to come from FindLanguageIndex or stay below kLanguageCount.
const LanguageRecord& LanguageRecordAt(std::size_t index) { return kLanguageTable[index]; }

std::optional<std::size_t> FindLanguageIndex(TextView tag) {
  for (std::size_t i = 0; i < kLanguageTable.size(); ++i) {
    if (tag == kLanguageTable[i].Tag) {
      return i;
    }
  }
  return std::nullopt;
}

TextView LocalizedText(TextId id, TextView tag) {
  const auto index = FindLanguageIndex(tag);
  if (!index) {
    return {};
  }
  // Two lookups: "de-DE" is index 1, which picks the German texts, and `id` then picks the entry.
  return (*kTextsByLanguage[*index])[static_cast<std::size_t>(id)];
}

TextView ShortLanguageCode(TextView tag) {
  const auto index = FindLanguageIndex(tag);
  return index ? TextView(kLanguageTable[*index].ShortCode) : TextView(u"us");
}

}  // namespace ombrix
