#include "stub/relaunch_path.h"

#include "core/context.h"
#include "platform/files.h"

namespace ombrix {

namespace {

// SUBST letters may lead onto one another, and round in a circle.
constexpr int kMostLetterHops = 8;
constexpr char16_t kDeviceAlias[] = u"\\??\\";
constexpr char16_t kUncDeviceAlias[] = u"\\??\\UNC\\";

bool StartsWith(const Text& text, TextView prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool OnDriveLetter(const Text& path) {
  const char16_t letter = static_cast<char16_t>(path.empty() ? 0 : path[0] | 0x20);
  return path.size() >= 3 && letter >= u'a' && letter <= u'z' && path[1] == u':' &&
         path[2] == u'\\';
}

bool IsUnc(const Text& path) { return path.size() > 2 && StartsWith(path, u"\\\\"); }

// The path `rest` on what a SUBST letter leads to: "\??\C:\dir" or
// "\??\UNC\server\share\dir". Empty for a target that is no SUBST's.
Text OnSubstTarget(const Text& target, const Text& rest) {
  if (!StartsWith(target, kDeviceAlias)) return Text();
  Text base = StartsWith(target, kUncDeviceAlias)
                  ? u"\\\\" + target.substr(TextView(kUncDeviceAlias).size())
                  : target.substr(TextView(kDeviceAlias).size());
  while (!base.empty() && base.back() == u'\\') base.pop_back();
  return base.empty() ? Text() : base + rest;
}

// The copy reads its own path into MAX_PATH characters, terminator included.
RelaunchPath Fitting(const Text& path, const Text& module) {
  if (path.size() >= platform::file::kMaxPath) return {module, false};
  return {path, true};
}

}  // namespace

RelaunchPath ElevatedSessionPath(const Context& ctx, const Text& module) {
  platform::FileSystem& files = ctx.os.files;
  Text path = module;
  for (int hop = 0; hop < kMostLetterHops; ++hop) {
    if (!OnDriveLetter(path)) return Fitting(path, module);
    const Text drive = path.substr(0, 2);
    const std::uint32_t type = files.DriveType(drive + u"\\");
    const bool remote =
        type == platform::file::kDriveRemote || type == platform::file::kDriveUnknown;
    Text unc;
    if (remote && files.UniversalName(path, &unc) == 0 && IsUnc(unc)) return Fitting(unc, module);
    Text target;
    if (files.QueryDosDevice(drive, &target) == 0) {
      Text on_target = OnSubstTarget(target, path.substr(2));
      if (!on_target.empty()) {
        path = std::move(on_target);
        continue;
      }
    }
    if (type == platform::file::kDriveRemote) return {module, false};
    return Fitting(path, module);
  }
  return {module, false};
}

}  // namespace ombrix
