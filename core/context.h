// One run of the stub: the platform it runs on and the process-wide values
// the subsystems share. Each value is written at one stage of the run and
// only read afterwards.
#pragma once

#include <vector>

#include "core/affiliate_config.h"
#include "core/dialog_objects.h"
#include "core/installed_product.h"
#include "core/language_state.h"
#include "core/links_state.h"
#include "core/package_cache_state.h"
#include "core/prepare_state.h"
#include "core/relaunch_state.h"
#include "core/setup_options.h"
#include "core/temp_state.h"
#include "core/toolbar_state.h"
#include "platform/platform.h"

namespace ombrix {

struct Context {
  explicit Context(platform::Platform& platform) : os(platform) {}

  platform::Platform& os;
  // The command line as the platform split it, program path first; empty
  // when it could not be split.
  std::vector<Text> Arguments;
  RelaunchState Relaunch;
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
