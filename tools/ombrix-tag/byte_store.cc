#include "tools/ombrix-tag/byte_store.h"

#include <cstring>

namespace ombrix::tagtool {

std::string MemorySource::ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) {
  if (at > bytes_.size() || size > bytes_.size() - at) return name_ + ": read past the end";
  std::memcpy(out, bytes_.data() + at, size);
  return "";
}

std::string MemorySink::ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) {
  return MemorySource(name_, bytes_).ReadAt(at, out, size);
}

std::string MemorySink::WriteAt(std::uint64_t at, const std::uint8_t* data, std::size_t size) {
  if (at + size > bytes_.size()) bytes_.resize(at + size);
  std::memcpy(bytes_.data() + at, data, size);
  return "";
}

}  // namespace ombrix::tagtool
