// What the links subsystem keeps for the whole process.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct LinksState {
  // The written-out machine-identifier library; empty until it was written
  // out successfully.
  Text MachineIdLibraryPath;
};

}  // namespace ombrix
