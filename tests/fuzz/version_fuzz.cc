// The installed-version decision on any two versions, checked against the
// rules of the decision table, and the version text parse on any text.
// Input: the installed and the package version (four 16-bit numbers each),
// then a version text, one byte per character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "core/failure.h"
#include "install/installed_version.h"

namespace {

using ombrix::VersionNumbers;

constexpr std::int32_t kOlderSameGeneration = 2;
constexpr std::int32_t kEarlierGeneration = 3;
constexpr std::int32_t kNewerInstalled = 5;
constexpr std::int32_t kSameVersion = 7;

bool Same(const VersionNumbers a, const VersionNumbers b) {
  return std::tie(a[0], a[1], a[2], a[3]) == std::tie(b[0], b[1], b[2], b[3]);
}

// (minor, build, revision) of a below that of b.
bool RestBelow(const VersionNumbers a, const VersionNumbers b) {
  return std::tie(a[1], a[2], a[3]) < std::tie(b[1], b[2], b[3]);
}

void CheckDecision(const VersionNumbers installed, const VersionNumbers package) {
  const std::int32_t action = ombrix::DecideConfigureAction(installed, package);
  const std::int32_t swapped = ombrix::DecideConfigureAction(package, installed);
  // The same version, and only it, is 7, whichever side is the package.
  if ((action == kSameVersion) != Same(installed, package) ||
      (swapped == kSameVersion) != (action == kSameVersion)) {
    __builtin_trap();
  }
  if (action == kSameVersion) return;
  // An earlier generation, and only it, is 3: major 9 or more, below the package's.
  const bool earlier = installed[0] >= 9 && installed[0] < package[0];
  if ((action == kEarlierGeneration) != earlier) __builtin_trap();
  if (earlier) return;
  // A higher major is newer; otherwise the rest of the version decides, and
  // only a package ahead of it gives 2.
  const bool older = installed[0] <= package[0] && RestBelow(installed, package);
  if (action != (older ? kOlderSameGeneration : kNewerInstalled)) __builtin_trap();
  // Swapped, an older installed copy is a newer one.
  if (action == kOlderSameGeneration && swapped != kNewerInstalled) __builtin_trap();
}

ombrix::Text VersionText(const VersionNumbers v, int parts) {
  std::string text = std::to_string(v[0]);
  for (int i = 1; i < parts; ++i) text += "." + std::to_string(v[i]);
  return ombrix::TextFromAscii(text);
}

void ReadNumbers(const std::uint8_t* data, VersionNumbers v) {
  for (int i = 0; i < 4; ++i) v[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  if (size < 16) return 0;
  VersionNumbers installed;
  VersionNumbers package;
  ReadNumbers(data, installed);
  ReadNumbers(data + 8, package);
  CheckDecision(installed, package);

  // Any four numbers read back from their own text, the revision 0 when left out.
  VersionNumbers read;
  const Text full = VersionText(installed, 4);
  if (ParseVersion(&full, read) != 0 || !Same(read, installed)) __builtin_trap();
  const Text three = VersionText(installed, 3);
  const VersionNumbers no_revision = {installed[0], installed[1], installed[2], 0};
  if (ParseVersion(&three, read) != 0 || !Same(read, no_revision)) __builtin_trap();

  Text text;
  for (std::size_t i = 16; i < size; ++i) text += static_cast<char16_t>(data[i]);
  VersionNumbers parsed = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
  const std::int32_t result = ParseVersion(&text, parsed);
  if (result != 0) {
    // A text is refused as malformed, and the numbers are left as they were.
    const VersionNumbers untouched = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    if (result != kEFail || !Same(parsed, untouched)) __builtin_trap();
    return 0;
  }
  CheckDecision(parsed, package);
  return 0;
}
