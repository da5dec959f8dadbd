// What the first process of a run hands the copy that its elevation starts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/system.h"
#include "platform/text.h"

namespace ombrix {

// What the first process read from its own file, handed on where the copy
// is started by a path its logon session may not open. Each is used only
// where the copy cannot read its own.
struct HandedOnFacts {
  // The affiliate tag's text bytes, without their terminator.
  std::optional<std::vector<std::uint8_t>> Tag;
  // The file's last-write time, UTC.
  std::optional<platform::SystemTime> Written;
  // The values of OBProduct.dat beside the file ("OBAppId", "OBAppMode").
  std::optional<Text> AppId;
  std::optional<Text> AppMode;
};

struct RelaunchState {
  // This process was started by the stub's own elevation: whatever rights
  // it has are all that elevation gives, so it never relaunches again.
  bool ElevatedCopy = false;
  HandedOnFacts HandedOn;
};

}  // namespace ombrix
