// The tag reader on arbitrary bytes: the layout walk over a buffer of exactly
// the input's size (so a read past it trips AddressSanitizer), then the
// extractor's size query and copy through a mapped view.
#include <cstring>
#include <memory>
#include <vector>

#include "affiliate/tag_extractor.h"
#include "affiliate/tag_layout.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  const std::vector<std::uint8_t> exact(data, data + size);
  const auto view_size = static_cast<std::uint32_t>(size);
  tag::CertificateEntry entry;
  if (tag::FindCertificateEntry(exact.data(), view_size, &entry)) {
    tag::TagText text;
    if (tag::FindTagText(exact.data(), view_size, entry, &text) &&
        (text.data < exact.data() || text.data + text.length > exact.data() + size)) {
      __builtin_trap();
    }
  }

  fake::FakePlatform fake;
  const Text path = u"C:\\Downloads\\OmbrixSetup.exe";
  fake.files.AddFile(path, Bytes(data, data + size));
  TagExtractor extractor(fake.files);
  if (!extractor.MapFile(path)) return 0;
  std::int32_t needed = 0;
  if (!extractor.ReadTag(&needed, nullptr)) return 0;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(needed));
  if (!extractor.ReadTag(&needed, buffer.data()) || buffer.back() != 0) __builtin_trap();
  // One byte short must be refused, not written past. The buffer is never
  // null, even for an empty text: a null buffer is the size query.
  std::int32_t short_size = needed - 1;
  const auto small = std::make_unique<std::uint8_t[]>(buffer.size() - 1);
  if (extractor.ReadTag(&short_size, small.get())) __builtin_trap();
  return 0;
}
