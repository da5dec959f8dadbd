// What the Wine tests' probes hand back: a result file and the way numbers
// are written into it.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix::probe {

// Writes the result to the file as UTF-8; false when it could not be written
// whole.
bool WriteResult(const Text& file, const Text& result);

// The value as eight upper-case hexadecimal digits.
Text Hex(std::uint32_t value);

}  // namespace ombrix::probe
