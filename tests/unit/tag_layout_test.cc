#include "affiliate/tag_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/unit/signed_image_builder.h"

namespace ombrix {
namespace {

using test::ImageBytes;
using test::SignedImage;
using test::TagContent;

// T is the blob's end (12 + L) rounded up to 8.
TEST(TagLayoutTest, TagOffsetForBlobLength) {
  struct Case {
    std::uint16_t der_length;
    std::uint32_t tag_offset;
  } cases[] = {{4, 16}, {5, 24}, {0, 16}, {12, 24}, {0x152F, 0x1540}, {0xFFFF, 0x10010}};
  for (const auto& c : cases) {
    EXPECT_EQ(tag::TagOffsetForBlobLength(c.der_length), c.tag_offset) << c.der_length;
  }
}

// The shipped layout: the walk lands on T = 0x1540 and the 61-byte text, in
// an entry of 0x1590 bytes.
TEST(TagLayoutTest, ShippedLayout) {
  const std::string text(61, 'x');
  const ImageBytes image = SignedImage(0x152F, TagContent{text, 8});
  ASSERT_EQ(image.size() - test::kCertificateTableOffset, 0x1590u);
  tag::CertificateEntry entry;
  ASSERT_TRUE(tag::FindCertificateEntry(image.data(), image.size(), &entry));
  EXPECT_EQ(entry.offset, test::kCertificateTableOffset);
  EXPECT_EQ(entry.der_length, 0x152F);
  EXPECT_EQ(entry.tag_offset, 0x1540u);
  tag::TagText found;
  ASSERT_TRUE(tag::FindTagText(image.data(), image.size(), entry, &found));
  EXPECT_EQ(std::string(found.data, found.data + found.length), text);
}

// A view of the first `size` bytes that notes any copy asked for outside
// them, as the walk promises never to ask.
class CheckedView : public tag::View {
 public:
  CheckedView(const ImageBytes& image, std::uint32_t size) : image_(image), size_(size) {}
  std::uint32_t Size() const override { return size_; }
  bool Copy(std::uint64_t offset, std::uint32_t length, std::uint8_t* out) const override {
    if (offset + length > size_) {
      outside = true;
      std::fill(out, out + length, 0);
    } else {
      std::copy(image_.begin() + offset, image_.begin() + offset + length, out);
    }
    return true;
  }
  mutable bool outside = false;

 private:
  const ImageBytes& image_;
  std::uint32_t size_;
};

// Every field the walk reads must lie wholly inside the view, including
// offsets chosen so that offset + length wraps around 32 bits; a view that
// ends one byte short of a field does not hold it.
TEST(TagLayoutTest, ReadsStayInsideTheView) {
  const ImageBytes good = SignedImage(4, TagContent{"AB"});
  const std::uint32_t entry = test::kCertificateTableOffset;
  const std::uint32_t tag_at = entry + 16;
  struct Case {
    const char* name;
    ImageBytes image;
    std::uint32_t view_size;
    bool entry_found;
    bool text_found;
  } cases[] = {
      {"whole image", good, static_cast<std::uint32_t>(good.size()), true, true},
      {"view ends in the text", good, tag_at + 7, true, false},
      {"view ends in the tag header", good, tag_at + 5, true, false},
      {"view ends at the tag", good, tag_at, true, false},
      {"view ends in the DER header", good, entry + 11, false, false},
      {"view ends in the security directory", good, test::kNtOffset + 0x9B, false, false},
      {"view ends in e_lfanew", good, 0x3F, false, false},
      {"empty view", good, 0, false, false},
  };
  for (const auto& c : cases) {
    tag::CertificateEntry found_entry;
    const bool entry_found = tag::FindCertificateEntry(c.image.data(), c.view_size, &found_entry);
    EXPECT_EQ(entry_found, c.entry_found) << c.name;
    const CheckedView view(c.image, c.view_size);
    tag::CertificateEntry viewed_entry;
    tag::TagPlace place;
    EXPECT_EQ(tag::FindCertificateEntry(view, &viewed_entry) &&
                  tag::FindTagText(view, viewed_entry, &place),
              c.text_found)
        << c.name;
    EXPECT_FALSE(view.outside) << c.name;
    if (!entry_found) continue;
    tag::TagText text;
    EXPECT_EQ(tag::FindTagText(c.image.data(), c.view_size, found_entry, &text), c.text_found)
        << c.name;
  }
}

// Every prefix of a tagged image, each in a buffer of exactly that size (so
// the sanitizer build sees any byte read past it): the tag is found only in
// prefixes that hold all of it.
TEST(TagLayoutTest, EveryTruncationStaysInside) {
  const ImageBytes image = SignedImage(0x30, TagContent{"AFFILIATEID=7&AFFILIATEIDFLAGS=.8"});
  const std::size_t text_end =
      test::kCertificateTableOffset + tag::TagOffsetForBlobLength(0x30) + 6 + 33;
  for (std::size_t size = 0; size <= image.size(); ++size) {
    const ImageBytes prefix(image.begin(), image.begin() + size);
    const std::uint32_t view_size = static_cast<std::uint32_t>(size);
    tag::CertificateEntry entry;
    tag::TagText text;
    const bool found = tag::FindCertificateEntry(prefix.data(), view_size, &entry) &&
                       tag::FindTagText(prefix.data(), view_size, entry, &text);
    EXPECT_EQ(found, size >= text_end) << size;
  }
}

// Offsets so large that adding the field's length wraps around 32 bits are
// refused rather than followed.
TEST(TagLayoutTest, WrappingOffsets) {
  struct Case {
    const char* name;
    std::size_t field;
    std::uint32_t value;
  } cases[] = {
      {"e_lfanew", 0x3C, 0xFFFFFFF0},
      {"directory offset", test::kNtOffset + 0x98, 0xFFFFFFFC},
  };
  for (const auto& c : cases) {
    ImageBytes image = SignedImage(4, TagContent{"AB"});
    test::PutLe32(image, c.field, c.value);
    tag::CertificateEntry entry;
    EXPECT_FALSE(tag::FindCertificateEntry(image.data(), image.size(), &entry)) << c.name;
  }
}

// Wrong signatures at each step of the walk.
TEST(TagLayoutTest, RejectsWrongMarkers) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t byte;
    bool entry_found;
  } cases[] = {
      {"no MZ", 1, 'X', false},
      {"no PE", test::kNtOffset + 2, 1, false},
      {"short-form DER length", test::kCertificateTableOffset + 9, 0x81, false},
      {"three length bytes", test::kCertificateTableOffset + 9, 0x83, false},
      {"not a SEQUENCE", test::kCertificateTableOffset + 8, 0x31, false},
      {"no Gact", test::kCertificateTableOffset + 16 + 3, 'u', true},
  };
  for (const auto& c : cases) {
    ImageBytes image = SignedImage(4, TagContent{"AB"});
    image[c.at] = c.byte;
    tag::CertificateEntry entry;
    const bool entry_found = tag::FindCertificateEntry(image.data(), image.size(), &entry);
    EXPECT_EQ(entry_found, c.entry_found) << c.name;
    tag::TagText text;
    if (entry_found) {
      EXPECT_FALSE(tag::FindTagText(image.data(), image.size(), entry, &text)) << c.name;
    }
  }
  const ImageBytes unsigned_image = test::UnsignedImage();
  tag::CertificateEntry entry;
  EXPECT_FALSE(tag::FindCertificateEntry(unsigned_image.data(), unsigned_image.size(), &entry));
}

}  // namespace
}  // namespace ombrix
