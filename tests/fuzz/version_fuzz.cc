// The installed-version text parse and the decision it feeds.
#include "fuzz_support.h"
#include "install/installed_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  const Text text = fuzz::TextOfBytes(data, size);
  VersionNumbers installed = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
  const std::int32_t parsed = ParseVersion(&text, installed);
  if (parsed != 0) {
    // A refused text leaves the numbers as they were.
    for (std::uint16_t part : installed) {
      if (part != 0xAAAA) __builtin_trap();
    }
    return 0;
  }
  const VersionNumbers package = {12, 0, 1000, 0};
  DecideConfigureAction(installed, package);
  return 0;
}
