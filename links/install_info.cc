#include "links/install_info.h"

#include <iterator>
#include <utility>

namespace ombrix {

namespace {

constexpr const char16_t* kParameterNames[] = {
    u"os_ver",     u"os_x64",     u"os_sp",       u"os_id",      u"os_suite",
    u"os_syslang", u"os_ulang",   u"os_ucountry", u"ob_version", u"ob_lang",
    u"ob_ighash",  u"ob_product", u"ob_appid",    u"x-sid",      u"ob_sids",
    u"ob_ind",     u"ob_dod",     u"ob_tab",      u"ob_tbar",    u"ob_mid",
};
static_assert(std::size(kParameterNames) == static_cast<std::size_t>(LinkParam::ObMid) + 1);

}  // namespace

InstallInfo::InstallInfo(Text product_word, Text session_id, Text product_version, Text ui_language,
                         bool variant_flag)
    : ProductWord(std::move(product_word)),
      SessionId(std::move(session_id)),
      ProductVersion(std::move(product_version)),
      UiLanguage(std::move(ui_language)),
      VariantFlag(variant_flag) {
  ResetParameters();
}

void InstallInfo::ResetParameters() {
  Parameters.clear();
  QueryText.clear();
  QueryBuilt = false;
  for (const char16_t* name : kParameterNames) Parameters.push_back({name, Text()});
}

Text InstallInfo::GetQueryText() {
  if (!QueryBuilt) BuildQueryText();
  return QueryText;
}

void InstallInfo::BuildQueryText() {
  QueryText.clear();
  for (const LinkParameter& parameter : Parameters) {
    if (parameter.Name.empty() || parameter.Value.empty()) continue;
    QueryText += u'&';
    QueryText += parameter.Name;
    QueryText += u'=';
    QueryText += parameter.Value;
  }
  QueryBuilt = true;
}

}  // namespace ombrix
