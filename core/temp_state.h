// Where this run puts its temporary files.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct TempFolderState {
  // The run's own folder inside the temporary folder, with a trailing
  // backslash; empty until the first temporary file of an elevated run.
  Text PrivateFolder;
};

}  // namespace ombrix
