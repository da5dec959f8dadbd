#include "affiliate/tag_extractor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_files.h"
#include "tests/unit/signed_image_builder.h"

namespace ombrix {
namespace {

using test::ImageBytes;
using test::SignedImage;
using test::TagContent;

constexpr char16_t kPath[] = u"C:\\dist\\OmbrixSetup.exe";

class TagExtractorTest : public testing::Test {
 protected:
  // The size query's result (0 when it failed) and the copied text, read
  // the way extract_aidconfig reads.
  struct Outcome {
    std::int32_t size;
    bool copied;
    std::string text;
  };
  Outcome ReadImage(const ImageBytes& image) {
    files_.AddFile(kPath, image);
    TagExtractor extractor(files_);
    EXPECT_TRUE(extractor.MapFile(kPath));
    Outcome outcome{0, false, ""};
    if (!extractor.ReadTag(&outcome.size, nullptr)) return outcome;
    std::string buffer(static_cast<std::size_t>(outcome.size), '\x7F');
    std::int32_t capacity = outcome.size;
    outcome.copied = extractor.ReadTag(&capacity, reinterpret_cast<std::uint8_t*>(buffer.data()));
    EXPECT_EQ(capacity, outcome.size) << "the copy changed the size";
    if (outcome.copied) {
      EXPECT_EQ(buffer.back(), '\0') << "no terminator";
      outcome.text = buffer.substr(0, buffer.size() - 1);
    }
    return outcome;
  }

  fake::FakeFileSystem files_;
};

ImageBytes WithLe32(ImageBytes image, std::size_t at, std::uint32_t value) {
  test::PutLe32(image, at, value);
  return image;
}

ImageBytes WithTextLength(ImageBytes image, std::uint16_t n) {
  const std::size_t at = test::kCertificateTableOffset + 16 + 4;
  image[at] = static_cast<std::uint8_t>(n >> 8);
  image[at + 1] = static_cast<std::uint8_t>(n);
  return image;
}

// Images of each layout the reader must find or refuse, read through a
// mapped view.
TEST_F(TagExtractorTest, ReadsTagByLayout) {
  const std::string shipped(61, 'S');
  const ImageBytes l4 = SignedImage(4, TagContent{"AB"});
  struct Case {
    const char* name;
    ImageBytes image;
    std::int32_t size;  // N + 1, or 0 when no tag is found
    std::string text;
  } cases[] = {
      {"unsigned", test::UnsignedImage(), 0, ""},
      {"signed without slack", SignedImage(4, std::nullopt), 0, ""},
      {"L = 4, T = 16", l4, 3, "AB"},
      {"L = 5, T = 24", SignedImage(5, TagContent{"AB"}), 3, "AB"},
      {"N = 0", SignedImage(4, TagContent{""}), 1, ""},
      {"shipped layout", SignedImage(0x152F, TagContent{shipped, 8}), 62, shipped},
      {"e_lfanew past the end", WithLe32(l4, 0x3C, 0x10000), 0, ""},
      {"directory offset past the end", WithLe32(l4, test::kNtOffset + 0x98, 0x10000), 0, ""},
      {"N past the end", WithTextLength(l4, 0xFFFF), 0, ""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = ReadImage(c.image);
    EXPECT_EQ(outcome.size, c.size) << c.name;
    EXPECT_EQ(outcome.copied, c.size != 0) << c.name;
    EXPECT_EQ(outcome.text, c.text) << c.name;
  }
}

// A capacity of N + 1 is enough; N is refused and leaves the buffer as it was;
// the size query writes nothing into a buffer.
TEST_F(TagExtractorTest, CapacityMustHoldTheTerminator) {
  files_.AddFile(kPath, SignedImage(4, TagContent{"TAG"}));
  TagExtractor extractor(files_);
  ASSERT_TRUE(extractor.MapFile(kPath));
  std::uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  std::int32_t capacity = 3;
  EXPECT_FALSE(extractor.ReadTag(&capacity, buffer));
  EXPECT_EQ(capacity, 3);
  for (std::uint8_t b : buffer) EXPECT_EQ(b, 9);
  capacity = 4;
  ASSERT_TRUE(extractor.ReadTag(&capacity, buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("TAG\0", 4));
  EXPECT_EQ(buffer[4], 9);
  capacity = -1;
  EXPECT_FALSE(extractor.ReadTag(&capacity, buffer));
}

// Closed, failed and repeated mappings: nothing is read without a view, a
// second MapFile releases the first, and Unmap and the destructor release all.
TEST_F(TagExtractorTest, MappingLifecycle) {
  files_.AddFile(kPath, SignedImage(4, TagContent{"AB"}));
  {
    TagExtractor extractor(files_);
    std::int32_t size = 0;
    EXPECT_FALSE(extractor.ReadTag(&size, nullptr));
    EXPECT_FALSE(extractor.MapFile(u"C:\\missing.exe"));
    EXPECT_FALSE(extractor.ReadTag(&size, nullptr));
    ASSERT_TRUE(extractor.MapFile(kPath));
    EXPECT_FALSE(extractor.ReadTag(nullptr, nullptr));
    ASSERT_TRUE(extractor.MapFile(kPath));
    EXPECT_EQ(files_.MappedViewCount(), 1u);
    EXPECT_TRUE(extractor.ReadTag(&size, nullptr));
    extractor.Unmap();
    EXPECT_EQ(files_.MappedViewCount(), 0u);
    EXPECT_FALSE(extractor.ReadTag(&size, nullptr));
    ASSERT_TRUE(extractor.MapFile(kPath));
  }
  EXPECT_EQ(files_.MappedViewCount(), 0u);
}

}  // namespace
}  // namespace ombrix
