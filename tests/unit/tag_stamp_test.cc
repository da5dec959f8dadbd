#include "tools/ombrix-tag/tag_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/unit/signed_image_builder.h"
#include "tools/ombrix-tag/pe_checksum.h"

namespace ombrix {
namespace {

using tagtool::Image;
using test::GetLe32;
using test::kCertificateTableOffset;
using test::kNtOffset;
using test::SignedImage;
using test::TagContent;

constexpr char kGoodTag[] = "AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1";

// Words add with end-around carry, the CheckSum field counts as zero, and the
// length is added last.
TEST(TagStampTest, PeChecksum) {
  struct Case {
    Image image;
    std::uint32_t checksum_at;
    std::uint32_t sum;
  } cases[] = {
      {{0x01, 0x00, 0x02, 0x00}, 8, 3 + 4},
      {{0xFF, 0xFF, 0x02, 0x00}, 8, 0x0002 + 4},
      {{0x01, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0x02}, 2, 3 + 7},
  };
  for (const auto& c : cases) EXPECT_EQ(tagtool::PeChecksum(c.image, c.checksum_at), c.sum);
}

// The stamped entry: blob, zero padding to T, "Gact", N, the text and zero
// padding to 8; dwLength, the directory size and the CheckSum follow it, and
// a second stamp replaces the first.
TEST(TagStampTest, StampsBehindTheBlob) {
  const Image image = SignedImage(5, std::nullopt);  // T = 24
  Image stamped;
  ASSERT_EQ(tagtool::StampTag(image, kGoodTag, &stamped), "");
  const std::size_t n = sizeof kGoodTag - 1;
  const std::uint32_t length = (24 + 6 + n + 7) / 8 * 8;
  ASSERT_EQ(stamped.size(), kCertificateTableOffset + length);
  // The signature blob itself is carried over unchanged.
  EXPECT_TRUE(std::equal(image.begin() + kCertificateTableOffset + 8,
                         image.begin() + kCertificateTableOffset + 17,
                         stamped.begin() + kCertificateTableOffset + 8));
  EXPECT_EQ(GetLe32(stamped, kCertificateTableOffset), length);
  EXPECT_EQ(GetLe32(stamped, kNtOffset + 0x9C), length);
  EXPECT_EQ(GetLe32(stamped, kNtOffset + 0x58), tagtool::PeChecksum(stamped, kNtOffset + 0x58));
  const std::size_t tag_at = kCertificateTableOffset + 24;
  EXPECT_EQ(std::string(stamped.begin() + tag_at, stamped.begin() + tag_at + 6),
            std::string("Gact\0", 5) + static_cast<char>(n));
  for (std::size_t i = tag_at + 6 + n; i < stamped.size(); ++i) EXPECT_EQ(stamped[i], 0) << i;
  std::string read;
  ASSERT_TRUE(tagtool::ReadTagText(stamped, &read));
  EXPECT_EQ(read, kGoodTag);

  Image restamped;
  ASSERT_EQ(tagtool::StampTag(stamped, "AFFILIATEID=9&AFFILIATEIDFLAGS=.2", &restamped), "");
  ASSERT_TRUE(tagtool::ReadTagText(restamped, &read));
  EXPECT_EQ(read, "AFFILIATEID=9&AFFILIATEIDFLAGS=.2");
  Image back;
  ASSERT_EQ(tagtool::StampTag(restamped, kGoodTag, &back), "");
  EXPECT_EQ(back, stamped);
}

// Tags the stub could not read or would reject are refused with the reason.
TEST(TagStampTest, RefusesTags) {
  struct Case {
    std::string tag;
    std::string problem;
  } cases[] = {
      {std::string("AFFILIATEID=7\0&AFFILIATEIDFLAGS=.8", 34), "the tag holds a zero byte"},
      {std::string(65536, 'x'), "the tag is longer than 65535 bytes"},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.64",
       "the stub would reject this tag at start: Bad AID-Config"},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&-qn",
       "the stub would reject this tag at start: Bad AID-Config"},
      {"X=1", "the stub would reject this tag at start: bad aid_config: X=1"},
  };
  const Image image = SignedImage(5, std::nullopt);
  for (const auto& c : cases) {
    Image stamped;
    EXPECT_EQ(tagtool::StampTag(image, c.tag, &stamped), c.problem);
    EXPECT_TRUE(stamped.empty());
  }
}

Image Patched(Image image, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + at);
  return image;
}

// Certificate tables that stamping could not grow without breaking something.
TEST(TagStampTest, RefusesTables) {
  const Image good = SignedImage(5, std::nullopt);
  Image two_entries = good;  // a second entry after the first
  two_entries.resize(good.size() + 16, 0);
  test::PutLe32(two_entries, kNtOffset + 0x9C,
                static_cast<std::uint32_t>(two_entries.size() - kCertificateTableOffset));
  Image slack_data = good;  // eight more bytes in the entry, not a tag
  slack_data.resize(good.size() + 8, 0);
  slack_data.back() = 1;
  const auto grown = static_cast<std::uint32_t>(slack_data.size() - kCertificateTableOffset);
  test::PutLe32(slack_data, kCertificateTableOffset, grown);
  test::PutLe32(slack_data, kNtOffset + 0x9C, grown);
  Image old_tag_too_long = SignedImage(5, TagContent{"AFFILIATEID=7&AFFILIATEIDFLAGS=.8"});
  old_tag_too_long[kCertificateTableOffset + 24 + 4] = 0x10;
  struct Case {
    const char* name;
    Image image;
    std::string problem;
  } cases[] = {
      {"two entries", two_entries, "the certificate table holds more than one entry"},
      {"data in the slack", slack_data, "unknown data after the signature"},
      {"earlier tag overruns", old_tag_too_long, "malformed earlier tag after the signature"},
      {"not PKCS#7", Patched(good, kCertificateTableOffset + 6, {1, 0}),
       "the certificate entry is not a PKCS#7 signature"},
      {"short-form DER", Patched(good, kCertificateTableOffset + 9, {0x81}),
       "the signature does not start with a DER SEQUENCE with a two-byte length"},
      {"blob beyond the entry", Patched(good, kCertificateTableOffset + 10, {0x01, 0x00}),
       "the signature blob is longer than its certificate entry"},
      {"dwLength beyond the table", Patched(good, kCertificateTableOffset, {0xFF, 0x01}),
       "malformed certificate table entry (bad dwLength)"},
      {"no security directory", Patched(good, kNtOffset + 24 + 92, {4}),
       "malformed PE file: the optional header has no security directory"},
      {"unknown magic", Patched(good, kNtOffset + 24, {0x07, 0x01}),
       "not a PE32 image (unknown optional header magic)"},
  };
  for (const auto& c : cases) {
    Image stamped;
    EXPECT_EQ(tagtool::StampTag(c.image, kGoodTag, &stamped), c.problem) << c.name;
  }
}

}  // namespace
}  // namespace ombrix
