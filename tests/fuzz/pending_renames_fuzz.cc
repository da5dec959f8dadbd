// "PendingFileRenameOperations" data of any size and content: the split
// reads only whole characters inside it, and every entry is matched against
// the long name of a File table name taken from the input's tail.
#include <vector>

#include "fuzz_support.h"
#include "install/pending_renames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  const std::vector<std::uint8_t> exact(data, data + size);
  const std::vector<Text> entries = SplitPendingEntries(exact.data(), exact.size());
  const Text file_name = LongFileName(fuzz::TextOfBytes(data + size / 2, size - size / 2));
  for (const Text& entry : entries) {
    if (entry.empty()) __builtin_trap();
    PendingEntryConcernsFile(entry, file_name);
    // Every entry names its own file.
    const std::size_t slash = entry.rfind(u'\\');
    const TextView own = TextView(entry).substr(slash == Text::npos ? 0 : slash + 1);
    if (!own.empty() && !PendingEntryConcernsFile(entry, own)) __builtin_trap();
  }
  return 0;
}
