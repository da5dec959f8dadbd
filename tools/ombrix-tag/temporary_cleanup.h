// A run ended by a signal (Ctrl-C, a hang-up, kill, a file size limit)
// leaves no temporary file behind: the signal's handler removes the one
// being written, then ends the run as the signal would have.
#pragma once

#include <filesystem>

namespace ombrix::tagtool {

// Installs the handlers, once at start; a signal the run was started with
// ignored stays ignored. SIGXFSZ is ignored, so a write past the size
// limit fails with EFBIG and the run reports it.
void InstallTemporaryCleanup();

// The temporary file the handlers remove until Disarm; one at a time.
void ArmTemporaryCleanup(const std::filesystem::path& temporary);
void DisarmTemporaryCleanup();

}  // namespace ombrix::tagtool
