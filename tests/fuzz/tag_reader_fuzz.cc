// The tag reader on arbitrary bytes, against a reference walk of the layout.
// First the layout functions over a buffer of exactly the input's size (so a
// read past it trips AddressSanitizer), then the stub's TagExtractor over the
// file's view as the stub maps it: a refusal leaves size and buffer as they
// were, a copy is the tag's text in the view and a terminator, nothing more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "affiliate/tag_extractor.h"
#include "affiliate/tag_layout.h"
#include "platform/fake/fake_files.h"

namespace {

constexpr std::size_t kPage = 4096;  // a view holds the file in whole pages, zero-filled
constexpr std::uint8_t kPattern = 0xA5;
constexpr std::int32_t kCapacityOnRefusal = 64;

std::uint64_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint64_t{p[3]} << 24;
}
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

struct TextPlace {
  std::uint64_t offset;
  std::uint16_t length;
};

// Where the tag's text lies, reading only bytes inside the view: "MZ", the NT
// headers at e_lfanew with "PE\0\0", the security directory's non-zero entry
// offset, the entry's 0x30 0x82 L, "Gact" and N at entry + ((L + 19) & ~7),
// then the N text bytes.
std::optional<TextPlace> ReferenceText(const std::uint8_t* view, std::uint64_t size) {
  const auto inside = [size](std::uint64_t at, std::uint64_t length) {
    return at + length <= size;
  };
  if (!inside(0, 0x40) || view[0] != 'M' || view[1] != 'Z') return std::nullopt;
  const std::uint64_t nt = Le32(view + 0x3C);
  if (!inside(nt, 0x98 + 4) || std::memcmp(view + nt, "PE\0\0", 4) != 0) return std::nullopt;
  const std::uint64_t entry = Le32(view + nt + 0x98);
  if (entry == 0 || !inside(entry, 12) || view[entry + 8] != 0x30 || view[entry + 9] != 0x82) {
    return std::nullopt;
  }
  const std::uint64_t tag = entry + ((Be16(view + entry + 10) + 19u) & ~7u);
  if (!inside(tag, 6) || std::memcmp(view + tag, "Gact", 4) != 0) return std::nullopt;
  const TextPlace text = {tag + 6, Be16(view + tag + 4)};
  if (!inside(text.offset, text.length)) return std::nullopt;
  return text;
}

bool Untouched(const std::uint8_t* bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] != kPattern) return false;
  }
  return true;
}

struct Copy {
  bool accepted;
  std::unique_ptr<std::uint8_t[]> bytes;  // exactly the capacity, never null
};

// ReadTag into `capacity` pattern bytes; whatever it answers, the size stays.
Copy ReadInto(ombrix::TagExtractor& extractor, std::int32_t capacity) {
  Copy copy = {false, std::make_unique<std::uint8_t[]>(capacity)};
  std::memset(copy.bytes.get(), kPattern, capacity);
  std::int32_t size = capacity;
  copy.accepted = extractor.ReadTag(&size, copy.bytes.get());
  if (size != capacity) __builtin_trap();
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  const std::vector<std::uint8_t> exact(data, data + size);
  const auto exact_size = static_cast<std::uint32_t>(size);
  const std::optional<TextPlace> in_exact = ReferenceText(exact.data(), size);
  tag::CertificateEntry entry;
  tag::TagText text;
  const bool found = tag::FindCertificateEntry(exact.data(), exact_size, &entry) &&
                     tag::FindTagText(exact.data(), exact_size, entry, &text);
  if (found != in_exact.has_value() || (found && (text.data != exact.data() + in_exact->offset ||
                                                  text.length != in_exact->length))) {
    __builtin_trap();
  }

  // One file system for all inputs, only the file changing: building a whole
  // fake platform per input made the run a hundred times slower. Every view
  // of the previous input was released with its extractor.
  static fake::FakeFileSystem files;
  if (files.MappedViewCount() != 0) __builtin_trap();
  const Text path = u"C:\\Downloads\\OmbrixSetup.exe";
  files.AddFile(path, Bytes(data, data + size));
  TagExtractor extractor(files);
  // Only an empty file cannot be mapped.
  if (!extractor.MapFile(path)) {
    if (size != 0) __builtin_trap();
    return 0;
  }
  std::vector<std::uint8_t> view(data, data + size);
  view.resize((size + kPage - 1) / kPage * kPage, 0);
  const std::optional<TextPlace> in_view = ReferenceText(view.data(), view.size());

  if (extractor.ReadTag(nullptr, nullptr)) __builtin_trap();
  std::int32_t needed = -1;
  if (extractor.ReadTag(&needed, nullptr) != in_view.has_value()) __builtin_trap();
  if (!in_view) {
    // A refusal writes nothing: neither the size nor the buffer.
    const Copy refused = ReadInto(extractor, kCapacityOnRefusal);
    if (needed != -1 || refused.accepted ||
        !Untouched(refused.bytes.get(), 0, kCapacityOnRefusal)) {
      __builtin_trap();
    }
    return 0;
  }
  const std::size_t length = in_view->length;
  if (needed != std::int32_t{in_view->length} + 1) __builtin_trap();
  // With room for the text and its terminator (or more): the text as the view
  // holds it, a zero, and nothing written behind.
  for (const std::int32_t capacity : {needed, needed + 7}) {
    const Copy copy = ReadInto(extractor, capacity);
    if (!copy.accepted ||
        std::memcmp(copy.bytes.get(), view.data() + in_view->offset, length) != 0 ||
        copy.bytes[length] != 0 || !Untouched(copy.bytes.get(), length + 1, capacity)) {
      __builtin_trap();
    }
  }
  // One byte short: refused, nothing written.
  const Copy short_copy = ReadInto(extractor, needed - 1);
  if (short_copy.accepted || !Untouched(short_copy.bytes.get(), 0, needed - 1)) __builtin_trap();
  return 0;
}
