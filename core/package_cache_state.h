// The base package's cache file as this run holds it.
#pragma once

#include <optional>

#include "core/temp_state.h"
#include "platform/files.h"

namespace ombrix {

struct PackageCacheState {
  // The cache file last written, open for reading and sharing read only
  // until the base package's installation has returned or the file is
  // written again: meanwhile nobody can write, delete or rename it, nor
  // rename a folder above it, and Windows Installer can still read it.
  std::optional<platform::File> Hold;
  // What the hold holds: the file's path and the package's resource name.
  Text HeldPath;
  Text HeldResource;
  // The machine's cache folder once this run has made or accepted it: the
  // run's second extraction writes there again without a second look.
  HeldFolder MachineFolder;
};

}  // namespace ombrix
