// Reads the affiliate tag of an executable from a read-only mapping of it.
#pragma once

#include <cstdint>

#include "affiliate/tag_layout.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ombrix {

// Owns the file, the mapping and the view; closed until MapFile succeeds.
class TagExtractor {
 public:
  explicit TagExtractor(platform::FileSystem& files) : files_(files) {}
  TagExtractor(const TagExtractor&) = delete;
  TagExtractor& operator=(const TagExtractor&) = delete;
  virtual ~TagExtractor();

  // Maps the whole file read-only (releasing an earlier mapping first). False
  // leaves the failing call's last error for the caller.
  bool MapFile(const Text& path);

  // With a null buffer stores N + 1 (the text length and a terminator) in
  // *size. With a buffer of *size bytes copies the N text bytes and a zero
  // byte, leaving *size alone. False, with nothing written, when the view
  // holds no complete tag or the capacity is below N + 1.
  bool ReadTag(std::int32_t* size, std::uint8_t* buffer);

  // Releases view, mapping and file, whichever are present.
  void Unmap();

 private:
  platform::FileSystem& files_;
  platform::FileSystem::View view_;
  tag::CertificateEntry entry_;
};

}  // namespace ombrix
