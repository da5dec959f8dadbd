// The base package's cache file as this run holds it.
#pragma once

#include <optional>

#include "platform/files.h"

namespace ombrix {

struct PackageCacheState {
  // The cache file last written, open for reading and sharing read only
  // until the base package's installation has returned or the file is
  // written again: meanwhile nobody can write, delete or rename it, nor
  // rename a folder above it, and Windows Installer can still read it.
  std::optional<platform::File> Hold;
};

}  // namespace ombrix
