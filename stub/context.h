// One run of the stub: the platform it runs on and the process-wide values
// the subsystems share. Each value is written at one stage of the run and
// only read afterwards.
#pragma once

#include <vector>

#include "affiliate/affiliate_config.h"
#include "install/installed_product.h"
#include "install/package_cache_state.h"
#include "install/temp_state.h"
#include "install/toolbar_state.h"
#include "links/links_state.h"
#include "platform/platform.h"
#include "prepare/prepare_state.h"
#include "stub/options.h"
#include "ui/dialog_objects.h"
#include "ui/language_state.h"

namespace ombrix {

struct Context {
  explicit Context(platform::Platform& platform) : os(platform) {}

  platform::Platform& os;
  // The command line as the platform split it, program path first; empty
  // when it could not be split.
  std::vector<Text> Arguments;
  SetupOptions Options;
  AffiliateConfig Affiliate;
  ToolbarState Toolbar;
  InstalledProduct Installed;
  TempFolderState TempFiles;
  PackageCacheState PackageCache;
  LanguageState Languages;
  LinksState Links;
  PrepareState Prepare;
  DialogObjects DialogGdi;
};

}  // namespace ombrix
