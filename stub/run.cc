#include "stub/run.h"

#include "affiliate/extract_aidconfig.h"
#include "stub/context.h"
#include "stub/options.h"
#include "stub/rights.h"

namespace ombrix {

namespace {

constexpr char16_t kMutexName[] = u"Ombrix2012Installer";
constexpr std::uint32_t kErrorAlreadyExists = 183;
constexpr std::uint32_t kExitMutexFailed = 0xFFFF;

}  // namespace

std::uint32_t RunStub(Context& ctx) {
  ctx.os.ui.InitCommonControls();
  ReadWebInstallerMode(ctx);
  if (!HasInstallRights(ctx)) return 0;

  std::uint32_t mutex_error = 0;
  if (!ctx.os.process.CreateOwnedMutex(kMutexName, &mutex_error)) return kExitMutexFailed;
  if (mutex_error == kErrorAlreadyExists) return kErrorAlreadyExists;

  // Before the options, which may override the tag's id, flags and toolbar mode.
  extract_aidconfig(ctx);
  ParseOptions(ctx);
  return 0;
}

}  // namespace ombrix
