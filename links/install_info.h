// The record of link parameters that describe the machine and the
// installation, in the order the web site reads them.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace ombrix {

// Positions in the parameter list; the order is the order of the query text.
enum class LinkParam : std::size_t {
  OsVer,
  OsX64,
  OsSp,
  OsId,
  OsSuite,
  OsSysLang,
  OsULang,
  OsUCountry,
  ObVersion,
  ObLang,
  ObIgHash,
  ObProduct,
  ObAppId,
  XSid,
  ObSids,
  ObInd,
  ObDod,
  ObTab,
  ObTbar,
  ObMid,
};

struct LinkParameter {
  Text Name;
  // Stored already encoded; the query text adds no encoding of its own.
  Text Value;
};

class InstallInfo {
 public:
  InstallInfo(Text product_word, Text session_id, Text product_version, Text ui_language,
              bool variant_flag);

  // Twenty named entries with empty values; the query text is stale.
  void ResetParameters();
  // The cached query text, built first when stale.
  Text GetQueryText();
  // "&name=value" for every entry whose name and value are both non-empty.
  void BuildQueryText();

  Text& Value(LinkParam param) { return Parameters[static_cast<std::size_t>(param)].Value; }
  const Text& Value(LinkParam param) const {
    return Parameters[static_cast<std::size_t>(param)].Value;
  }

  Text ProductWord;
  Text SessionId;
  Text ProductVersion;
  Text UiLanguage;
  bool VariantFlag;
  // Set by the caller after construction.
  Text MachineIdLibraryPath;
  std::vector<LinkParameter> Parameters;
  Text QueryText;
  bool QueryBuilt = false;
};

}  // namespace ombrix
