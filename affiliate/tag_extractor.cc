#include "affiliate/tag_extractor.h"

#include <cstring>

namespace ombrix {

TagExtractor::~TagExtractor() { Unmap(); }

bool TagExtractor::MapFile(const Text& path) {
  Unmap();
  std::uint32_t error = 0;
  if (files_.MapReadOnly(path, &view_, &error)) return true;
  // The platform released whatever it had opened; nothing is left to own.
  view_ = platform::FileSystem::View();
  return false;
}

bool TagExtractor::ReadTag(std::int32_t* size, std::uint8_t* buffer) {
  if (size == nullptr || view_.data == nullptr) return false;
  if (!tag::FindCertificateEntry(view_.data, view_.size, &entry_)) return false;
  tag::TagText text;
  if (!tag::FindTagText(view_.data, view_.size, entry_, &text)) return false;
  const std::int32_t needed = std::int32_t{text.length} + 1;
  if (buffer == nullptr) {
    *size = needed;
    return true;
  }
  if (*size < needed) return false;
  std::memcpy(buffer, text.data, text.length);
  buffer[text.length] = 0;
  return true;
}

void TagExtractor::Unmap() {
  if (view_.data != nullptr || view_.file != 0 || view_.mapping != 0) files_.Unmap(&view_);
  view_ = platform::FileSystem::View();
  entry_ = tag::CertificateEntry();
}

}  // namespace ombrix
