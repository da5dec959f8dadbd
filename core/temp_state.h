// Where this run puts its temporary files.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace ombrix {

// A folder the run made or opened and holds until it ends: its path, with
// a trailing backslash, and the handle through which the files in it are
// created, written and deleted.
struct HeldFolder {
  Text Path;
  platform::FileHandle Handle = 0;
};

struct TempFolderState {
  // The elevated run's own folder in the Windows temporary folder; empty
  // until the run's first temporary file.
  HeldFolder PrivateFolder;
  // The number the next temporary file name in it tries first.
  std::uint32_t NextNumber = 0;
};

}  // namespace ombrix
