#include "tools/ombrix-tag/tag_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/unit/signed_image_builder.h"
#include "tools/ombrix-tag/pe_checksum.h"
#include "tools/ombrix-tag/signed_layout.h"
#include "tools/ombrix-tag/tag_read.h"

namespace ombrix {
namespace {

using tagtool::Image;
using test::GetLe32;
using test::kCertificateTableOffset;
using test::kNtOffset;
using test::PutLe16;
using test::PutLe32;
using test::SignedImage;
using test::TagContent;

constexpr char kGoodTag[] = "AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1";
constexpr std::size_t kTagAt = test::kAuthenticodeTagAt;

Image Signed(const std::optional<TagContent>& tag) { return test::AuthenticodeImage(tag); }

// Plans and writes one stamped copy in memory; the refusal or failure text.
std::string Stamp(const Image& image, const std::string& tag, Image* stamped) {
  tagtool::MemorySource source("in.exe", image);
  tagtool::StampPlan plan;
  if (tagtool::Problem problem = tagtool::PlanStamp(source, &plan); !problem.ok()) {
    return problem.message;
  }
  tagtool::MemorySink sink("out.exe");
  if (tagtool::Problem problem = tagtool::WriteStamped(plan, tag, source, sink); !problem.ok()) {
    return problem.message;
  }
  *stamped = sink.Bytes();
  return "";
}

tagtool::ReadResult Read(const Image& image) {
  tagtool::MemorySource source("in.exe", image);
  return tagtool::ReadTagAsStub(source, tagtool::CheckSignature::kYes);
}

// The table moved to `table` by zeros inserted before it, signed again.
Image WithTableAt(Image image, std::uint32_t table) {
  image.insert(image.begin() + kCertificateTableOffset, table - kCertificateTableOffset, 0);
  PutLe32(image, kNtOffset + 0x98, table);
  return test::Resigned(image);
}

// The image's first `size` bytes.
Image Prefix(const Image& image, std::size_t size) {
  return Image(image.begin(), image.begin() + size);
}

// A header field set, the image signed again.
Image Resigned16(Image image, std::size_t at, std::uint16_t value) {
  PutLe16(image, at, value);
  return test::Resigned(image);
}
Image Resigned32(Image image, std::size_t at, std::uint32_t value) {
  PutLe32(image, at, value);
  return test::Resigned(image);
}

// Pieces summed at any offset and in any order give the whole file's sum.
TEST(TagStampTest, ChecksumByPieces) {
  Image image(1001);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 5);
  std::fill(image.begin() + 0x58, image.begin() + 0x5C, 0);
  for (std::size_t cut : {0, 1, 0x59, 500, 999, 1000, 1001}) {
    tagtool::PeChecksum tail, whole;
    tail.Add(cut, image.data() + cut, image.size() - cut);
    whole.Add(0, image.data(), cut);
    whole.Add(tail);
    EXPECT_EQ(whole.Finish(image.size()), test::WholeImageChecksum(image, 0x58)) << cut;
  }
  tagtool::PeChecksum bytes;  // one byte at a time, every other one at an odd offset
  for (std::size_t i = 0; i < image.size(); ++i) bytes.Add(i, image.data() + i, 1);
  EXPECT_EQ(bytes.Finish(image.size()), test::WholeImageChecksum(image, 0x58));
  const Image carries(64, 0xFF);  // every word 0xFFFF: the sum folds to 0xFFFF, never 0
  tagtool::PeChecksum sum;
  sum.Add(0, carries.data(), carries.size());
  EXPECT_EQ(sum.Finish(64), test::WholeImageChecksum(carries, 1000));
}

// The stamped entry: blob, zero padding to T, "Gact", N, the text and zero
// padding to 8; dwLength, the directory size and the CheckSum follow it, and
// a second stamp replaces the first.
TEST(TagStampTest, StampsBehindTheBlob) {
  const Image image = Signed(std::nullopt);
  Image stamped;
  ASSERT_EQ(Stamp(image, kGoodTag, &stamped), "");
  const std::size_t n = sizeof kGoodTag - 1;
  const std::uint32_t length = (kTagAt + 6 + n + 7) / 8 * 8;
  ASSERT_EQ(stamped.size(), kCertificateTableOffset + length);
  EXPECT_TRUE(std::equal(image.begin() + kCertificateTableOffset + 8,
                         image.begin() + kCertificateTableOffset + 17,
                         stamped.begin() + kCertificateTableOffset + 8));
  EXPECT_EQ(GetLe32(stamped, kCertificateTableOffset), length);
  EXPECT_EQ(GetLe32(stamped, kNtOffset + 0x9C), length);
  EXPECT_EQ(GetLe32(stamped, kNtOffset + 0x58),
            test::WholeImageChecksum(stamped, kNtOffset + 0x58));
  const std::size_t tag_at = kCertificateTableOffset + kTagAt;
  EXPECT_EQ(std::string(stamped.begin() + tag_at, stamped.begin() + tag_at + 6),
            std::string("Gact\0", 5) + static_cast<char>(n));
  for (std::size_t i = tag_at + 6 + n; i < stamped.size(); ++i) EXPECT_EQ(stamped[i], 0) << i;
  EXPECT_EQ(Read(stamped).text, kGoodTag);

  Image restamped;
  ASSERT_EQ(Stamp(stamped, "AFFILIATEID=9&AFFILIATEIDFLAGS=.2", &restamped), "");
  EXPECT_EQ(Read(restamped).text, "AFFILIATEID=9&AFFILIATEIDFLAGS=.2");
  Image back;
  ASSERT_EQ(Stamp(restamped, kGoodTag, &back), "");
  EXPECT_EQ(back, stamped);

  // Kept bytes that end one past a read's 128 KiB are copied to the last,
  // the blob's last filler byte.
  const std::uint32_t blob_end = 8 + 4 + 133;
  const std::uint32_t table = (128 << 10) + 1 - blob_end;
  const Image large = WithTableAt(test::AuthenticodeImage(std::nullopt, 133), table);
  Image large_stamped;
  ASSERT_EQ(Stamp(large, kGoodTag, &large_stamped), "");
  EXPECT_TRUE(std::equal(large.begin() + table + 8, large.begin() + table + blob_end,
                         large_stamped.begin() + table + 8));
  EXPECT_EQ(large_stamped[table + blob_end - 1], 0xA5);
  EXPECT_EQ(Read(large_stamped).text, kGoodTag);
}

// Tags the stub could not read or would reject are refused with the reason.
TEST(TagStampTest, RefusesTags) {
  struct Case {
    std::string tag;
    std::string problem;
  } cases[] = {
      {std::string("AFFILIATEID=7\0&AFFILIATEIDFLAGS=.8", 34), "the tag holds a zero byte"},
      {std::string(65536, 'x'), "the tag is longer than 65535 bytes"},
      {"AFFILIATEID=" + std::string(65503, '7') + "&AFFILIATEIDFLAGS=.8", ""},
      {"AFFILIATEID=" + std::string(65504, '7') + "&AFFILIATEIDFLAGS=.8",
       "the tag is longer than 65535 bytes"},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.64",
       "the stub would reject this tag at start: Bad AID-Config (AFFILIATEIDFLAGS may not be 64)"},
      {"AFFILIATEID=1&AFFILIATEIDFLAGS=.64",
       "the stub would reject this tag at start: Bad AID-Config (AFFILIATEID may not be 1; "
       "AFFILIATEIDFLAGS may not be 64)"},
      {"AFFILIATEID=7",
       "the stub would reject this tag at start: Bad AID-Config "
       "(AFFILIATEIDFLAGS is missing)"},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=..8",
       "the stub would reject this tag at start: Bad AID-Config (AFFILIATEIDFLAGS has no value "
       "the stub reads (letters, digits or _, after at most one .))"},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&-qn",
       "the stub would reject this tag at start: Bad AID-Config (a piece that is not KEY=VALUE "
       "of AFFILIATEID, AFFILIATEIDFLAGS or TB_ID)"},
      {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8&TB_ID=\"1\"",
       "the stub would reject this tag at start: Bad AID-Config (a quotation mark or control "
       "character)"},
      {"AFFILIATEID=7&PROMO=1&AFFILIATEIDFLAGS=.8",
       "the stub would reject this tag at start: bad aid_config: AFFILIATEID=7 PROMO=1 "
       "AFFILIATEIDFLAGS=#8 (unknown key PROMO)"},
      {kGoodTag, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tagtool::TagTextProblem(c.tag), c.problem) << c.tag;
}

Image Patched(Image image, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + at);
  return image;
}

// The table and directory sizes set to cover the image's end again.
Image Resealed(Image image) {
  const auto length = static_cast<std::uint32_t>(image.size() - kCertificateTableOffset);
  PutLe32(image, kCertificateTableOffset, length);
  PutLe32(image, kNtOffset + 0x9C, length);
  return image;
}

// The headers moved to another e_lfanew.
Image WithNtAt(Image image, std::uint32_t nt) {
  Image moved = image;
  std::fill(moved.begin() + kNtOffset, moved.begin() + 0x180, 0);
  std::copy(image.begin() + kNtOffset, image.begin() + 0x178, moved.begin() + nt);
  PutLe32(moved, 0x3C, nt);
  return moved;
}

// The NT headers of a 0x200-byte file inside an earlier tag's text: table at
// 0x40, L = 4, N = 0x100, "PE\0\0" at 0x58. Stamping a shorter tag must not
// cut the file before the headers it patches.
Image HeadersInsideTheTag() {
  Image image(0x200, 0);
  image[0] = 'M';
  image[1] = 'Z';
  const std::uint32_t table = 0x40, nt = 0x58;
  PutLe32(image, 0x3C, nt);
  PutLe32(image, table, 0x1C0);
  PutLe16(image, table + 6, 2);
  std::copy_n("\x30\x82\x00\x04", 4, image.begin() + table + 8);
  std::copy_n("Gact\x01\x00", 6, image.begin() + table + 16);
  std::copy_n("PE\0\0", 4, image.begin() + nt);
  PutLe16(image, nt + 20, 0xE0);
  PutLe16(image, nt + 24, 0x10B);
  PutLe32(image, nt + 24 + 92, 16);
  PutLe32(image, nt + 0x98, table);
  PutLe32(image, nt + 0x9C, 0x1C0);
  return image;
}

// The tag's text N bytes past the end of the file but inside its last page.
Image TagRunningPastTheEnd(const std::string& text, std::uint16_t beyond) {
  Image image = Signed(TagContent{text});
  const std::size_t header = kCertificateTableOffset + kTagAt;
  const std::size_t length = text.size() + beyond;
  image[header + 4] = static_cast<std::uint8_t>(length >> 8);
  image[header + 5] = static_cast<std::uint8_t>(length);
  image.resize(header + 6 + text.size());
  return Resealed(image);
}

// Layouts that stamping could not grow without breaking something or that a
// loader would see differently: refused with the reason, nothing written.
TEST(TagStampTest, RefusesHostileLayouts) {
  const Image good = Signed(std::nullopt);
  Image two_entries = good;  // a second entry after the first
  two_entries.resize(good.size() + 16, 0);
  PutLe32(two_entries, kNtOffset + 0x9C,
          static_cast<std::uint32_t>(two_entries.size() - kCertificateTableOffset));
  Image slack_data = good;  // eight more bytes in the entry, not a tag
  slack_data.resize(good.size() + 8, 0);
  slack_data.back() = 1;
  Image old_tag_too_long = Signed(TagContent{"AFFILIATEID=7&AFFILIATEIDFLAGS=.8"});
  old_tag_too_long[kCertificateTableOffset + kTagAt + 4] = 0x10;
  // "Gact" with a length, then bytes no tag writer leaves: not an earlier tag.
  const Image binary_after_magic =
      Patched(Signed(TagContent{"AFFILIATEID=7&AFFILIATEIDFLAGS=.8"}),
              kCertificateTableOffset + kTagAt + 6 + 3, {0x00, 0x01, 0xFF});
  Image section_over_table = Patched(good, kNtOffset + 6, {1});
  PutLe32(section_over_table, 0x178 + 16, 0x180);  // SizeOfRawData
  PutLe32(section_over_table, 0x178 + 20, 0x100);  // PointerToRawData
  Image empty_section_at_table = Patched(good, kNtOffset + 6, {1});
  PutLe32(empty_section_at_table, 0x178 + 20, 0x1000);
  Image trailing = good;
  trailing.resize(good.size() + 8, 0);
  // T + 6 + 34 bytes: the entry ends with the text, whose N claims 20 more.
  const std::string fills_the_entry = "AFFILIATEID=17&AFFILIATEIDFLAGS=.8";
  const Image past_the_end = TagRunningPastTheEnd(fills_the_entry, 20);
  Image past_the_end_binary = past_the_end;
  past_the_end_binary[past_the_end.size() - 3] = 0x01;
  // A section whose data ends exactly at the table, and one byte past it.
  Image section_to_table = Patched(good, kNtOffset + 6, {1});
  PutLe32(section_to_table, 0x178 + 16, 0x100);
  PutLe32(section_to_table, 0x178 + 20, 0x100);
  Image section_past_table = section_to_table;
  PutLe32(section_past_table, 0x178 + 16, 0x101);
  // Three sections and a longer optional header end the headers exactly at
  // the table; one byte more of optional header overlaps it.
  Image headers_to_table = Patched(good, kNtOffset + 6, {3});
  PutLe16(headers_to_table, kNtOffset + 20, 0xF0);
  // A blob of 130 bytes ends at 138, dwLength saying 138 or 137.
  const Image longer_blob = test::AuthenticodeImage(std::nullopt, 126);
  const std::size_t dw_length = kCertificateTableOffset;
  // The table of 1 MiB, blob and zeros: the largest taken.
  Image largest_table = good;
  largest_table.resize(kCertificateTableOffset + (1 << 20), 0);
  Image too_large_table = largest_table;
  too_large_table.resize(largest_table.size() + 8, 0);
  struct Case {
    const char* name;
    Image image;
    std::string problem;  // empty: stamped
  } cases[] = {
      {"headers inside the earlier tag", HeadersInsideTheTag(),
       "in.exe: the headers overlap the certificate table"},
      {"section table over the table", Patched(good, kNtOffset + 6, {4}),
       "in.exe: the headers overlap the certificate table"},
      {"SizeOfHeaders past the table", Patched(good, kNtOffset + 24 + 60, {0, 4}),
       "in.exe: the headers overlap the certificate table"},
      {"SizeOfHeaders ending with the security entry",
       test::Resigned(Patched(good, kNtOffset + 24 + 60, {0x20, 0x01})), ""},
      {"SizeOfHeaders ending inside the security entry",
       test::Resigned(Patched(good, kNtOffset + 24 + 60, {0x1F, 0x01})),
       "in.exe: the headers do not hold the fields the signature leaves out"},
      {"section data over the table", section_over_table,
       "in.exe: section 1's data overlaps the certificate table"},
      {"empty section placed beyond", test::Resigned(empty_section_at_table), ""},
      {"headers cut short", Patched(good, kNtOffset + 6, {0xFF, 0xFF}),
       "in.exe: malformed PE file: the headers are cut short"},
      {"unaligned NT headers", WithNtAt(good, 0x84),
       "in.exe: malformed PE file: the NT headers are not aligned"},
      {"table not the last bytes", trailing,
       "in.exe: the certificate table is not the last thing in the file"},
      {"two entries", two_entries, "in.exe: the certificate table holds more than one entry"},
      {"data in the slack", Resealed(slack_data), "in.exe: unknown data after the signature"},
      {"earlier tag overruns", old_tag_too_long,
       "in.exe: malformed earlier tag after the signature"},
      {"binary after the magic", binary_after_magic,
       "in.exe: malformed earlier tag after the signature"},
      {"earlier tag runs past the end", past_the_end, ""},
      {"binary tag running past the end", past_the_end_binary,
       "in.exe: malformed earlier tag after the signature"},
      {"not PKCS#7", Patched(good, kCertificateTableOffset + 6, {1, 0}),
       "in.exe: the certificate entry is not a PKCS#7 signature"},
      {"short-form DER", Patched(good, kCertificateTableOffset + 9, {0x81}),
       "in.exe: the signature does not start with a DER SEQUENCE with a two-byte length"},
      {"blob beyond the entry", Patched(good, kCertificateTableOffset + 10, {0x01, 0x00}),
       "in.exe: the signature blob is longer than its certificate entry"},
      {"blob filling the entry", test::AuthenticodeImage(std::nullopt, 132), ""},
      {"dwLength beyond the table", Patched(good, kCertificateTableOffset, {0xFF, 0x01}),
       "in.exe: malformed certificate table entry (bad dwLength)"},
      {"no security directory", Patched(good, kNtOffset + 24 + 92, {4}),
       "in.exe: malformed PE file: the optional header has no security directory"},
      {"unknown magic", Patched(good, kNtOffset + 24, {0x07, 0x01}),
       "in.exe: not a PE32 image (unknown optional header magic)"},
      {"unsigned", test::UnsignedImage(), "in.exe: not signed (no certificate table)"},
      // The edges, each just inside and just outside.
      {"MZ in 64 bytes", Patched(Image(64, 0), 0, {'M', 'Z'}),
       "in.exe: not a PE file (no PE signature at e_lfanew)"},
      {"MZ in 63 bytes", Patched(Image(63, 0), 0, {'M', 'Z'}),
       "in.exe: not a PE file (no MZ header)"},
      {"cut after the optional header's magic", Prefix(good, kNtOffset + 26),
       "in.exe: malformed PE file: the headers are cut short"},
      {"cut inside the optional header's magic", Prefix(good, kNtOffset + 25),
       "in.exe: not a PE file (no PE signature at e_lfanew)"},
      {"unsigned, the file ending with the headers", Prefix(test::UnsignedImage(), 0x178),
       "in.exe: not signed (no certificate table)"},
      {"unsigned, one byte of the headers missing", Prefix(test::UnsignedImage(), 0x177),
       "in.exe: malformed PE file: the headers are cut short"},
      {"an optional header that just holds the security directory",
       Resigned16(good, kNtOffset + 20, 136), ""},
      {"an optional header one byte short of it", Resigned16(good, kNtOffset + 20, 135),
       "in.exe: malformed PE file: the optional header has no security directory"},
      {"headers ending at the table", test::Resigned(headers_to_table), ""},
      {"headers one byte past the table", Patched(headers_to_table, kNtOffset + 20, {0xF1}),
       "in.exe: the headers overlap the certificate table"},
      {"SizeOfHeaders one past the table", Patched(good, kNtOffset + 24 + 60, {0x01, 0x02}),
       "in.exe: the headers overlap the certificate table"},
      {"SizeOfHeaders ending with the directory entry",
       Resigned32(good, kNtOffset + 24 + 60, kNtOffset + 0xA0), ""},
      {"SizeOfHeaders one byte short of it",
       Resigned32(good, kNtOffset + 24 + 60, kNtOffset + 0x9F),
       "in.exe: the headers do not hold the fields the signature leaves out"},
      {"section data ending at the table", test::Resigned(section_to_table), ""},
      {"section data one byte past the table", section_past_table,
       "in.exe: section 1's data overlaps the certificate table"},
      {"a table of 12 bytes", Resealed(Prefix(good, dw_length + 12)),
       "in.exe: the certificate table holds more than one entry"},
      {"a table of 11 bytes", Resealed(Prefix(good, dw_length + 11)),
       "in.exe: malformed certificate table"},
      {"dwLength 12", Patched(good, dw_length, {12}),
       "in.exe: the certificate table holds more than one entry"},
      {"dwLength 11", Patched(good, dw_length, {11}),
       "in.exe: malformed certificate table entry (bad dwLength)"},
      {"dwLength ending with the blob", Patched(longer_blob, dw_length, {138}), ""},
      {"dwLength one byte short of the blob", Patched(longer_blob, dw_length, {137}),
       "in.exe: the signature blob is longer than its certificate entry"},
      {"a table of 1 MiB", Resealed(largest_table), ""},
      {"a table of 1 MiB and 8 bytes", Resealed(too_large_table),
       "in.exe: the certificate table is larger than a signature and a tag can be"},
      {"a blank in the earlier tag", Signed(TagContent{"AFFILIATEID=7 AFFILIATEIDFLAGS=.8"}), ""},
      {"a unit separator in the earlier tag",
       Patched(Signed(TagContent{"AFFILIATEID=7&AFFILIATEIDFLAGS=.8"}),
               kCertificateTableOffset + kTagAt + 6 + 3, {0x1F}),
       "in.exe: malformed earlier tag after the signature"},
  };
  for (const auto& c : cases) {
    Image stamped;
    EXPECT_EQ(Stamp(c.image, kGoodTag, &stamped), c.problem) << c.name;
    EXPECT_EQ(stamped.empty(), !c.problem.empty()) << c.name;
    if (c.problem.empty()) {
      EXPECT_EQ(Read(stamped).text, kGoodTag) << c.name;
    }
  }
}

// The image's bytes and then zeros, as a file of `size` bytes.
class SizedSource : public tagtool::ByteSource {
 public:
  SizedSource(const Image& image, std::uint64_t size) : image_(image), size_(size) {}
  const std::string& Name() const override { return name_; }
  std::uint64_t Size() const override { return size_; }
  std::string ReadAt(std::uint64_t at, std::uint8_t* out, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) out[i] = at + i < image_.size() ? image_[at + i] : 0;
    return "";
  }

 private:
  const std::string name_ = "in.exe";
  const Image& image_;
  std::uint64_t size_;
};

// Offsets in the file are 32 bits: a file of 4 GiB less one byte is looked
// at further, one of 4 GiB is not.
TEST(TagStampTest, FilesUpToFourGibibytes) {
  const Image image = Signed(std::nullopt);
  const struct {
    std::uint64_t size;
    std::string problem;
  } cases[] = {
      {0xFFFFFFFFull, "in.exe: the certificate table is not the last thing in the file"},
      {0x100000000ull, "in.exe: malformed PE file: larger than 4 GiB"},
  };
  for (const auto& c : cases) {
    SizedSource source(image, c.size);
    tagtool::SignedLayout layout;
    EXPECT_EQ(tagtool::CheckSignedLayout(source, &layout).message, c.problem) << c.size;
  }
}

// What `read` tells apart, each with its own verdict, as the stub would read.
TEST(TagStampTest, ReadsAsTheStub) {
  using tagtool::Verdict;
  const std::string good = "AFFILIATEID=7&AFFILIATEIDFLAGS=.8";
  const std::string page_filling =
      "AFFILIATEID=" + std::string(4096 - kCertificateTableOffset - kTagAt - 6 - 32, '7') +
      "&AFFILIATEIDFLAGS=.8";
  Image not_pe(0x80, 'x');
  const Image pe32plus = Patched(Signed(TagContent{good}), kNtOffset + 24, {0x0B, 0x02});
  struct Case {
    const char* name;
    Image image;
    Verdict verdict;
    std::string text;
    std::size_t bytes_after_zero;
  } cases[] = {
      {"good tag", Signed(TagContent{good}), Verdict::kGoodTag, good, 0},
      {"not a PE file", not_pe, Verdict::kNotPe, "", 0},
      {"too short for MZ", Image{'M', 'Z'}, Verdict::kNotPe, "", 0},
      {"PE32+", pe32plus, Verdict::kPe32Plus, "", 0},
      {"not signed", test::UnsignedImage(), Verdict::kNotSigned, "", 0},
      // The stub's walk still finds the tag there, empty before a zero byte.
      {"headers inside the tag", HeadersInsideTheTag(), Verdict::kRejectedTag, "", 255},
      {"signed without a tag", Signed(std::nullopt), Verdict::kNoTag, "", 0},
      {"rejected tag", Signed(TagContent{"AFFILIATEID=7&TB_ID=1"}), Verdict::kRejectedTag,
       "AFFILIATEID=7&TB_ID=1", 0},
      {"past the end, inside the page", TagRunningPastTheEnd(good, 20), Verdict::kGoodTag, good,
       19},
      // The file ends with the text at a page's end: the stub's view ends there too.
      {"past the end of the last page", TagRunningPastTheEnd(page_filling, 20), Verdict::kNoTag, "",
       0},
      {"zero byte and escapes behind", Signed(TagContent{good + '\0' + "\x1b[2J"}),
       Verdict::kGoodTag, good, 4},
      {"escape byte in the text", Signed(TagContent{"AFFILIATEID=7\x1b&AFFILIATEIDFLAGS=.8"}),
       Verdict::kRejectedTag, "AFFILIATEID=7\x1b&AFFILIATEIDFLAGS=.8", 0},
      // A file of whole pages has no page beyond its end; one byte more has.
      {"past the end of a file of 4096 bytes",
       WithTableAt(TagRunningPastTheEnd("AFFILIATEID=17&AFFILIATEIDFLAGS=.8", 20), 3912),
       Verdict::kNoTag, "", 0},
      {"past the end of a file of 4097 bytes",
       WithTableAt(TagRunningPastTheEnd("AFFILIATEID=117&AFFILIATEIDFLAGS=.8", 20), 3912),
       Verdict::kGoodTag, "AFFILIATEID=117&AFFILIATEIDFLAGS=.8", 19},
      {"a blob that fills the table", test::AuthenticodeImage(std::nullopt, 132), Verdict::kNoTag,
       "", 0},
      {"a blob one byte longer than the table",
       Patched(test::AuthenticodeImage(std::nullopt, 132), kCertificateTableOffset + 11, {133}),
       Verdict::kMalformed, "", 0},
      {"a table of 11 bytes", Resealed(Prefix(Signed(std::nullopt), kCertificateTableOffset + 11)),
       Verdict::kMalformed, "", 0},
  };
  for (const auto& c : cases) {
    const tagtool::ReadResult result = Read(c.image);
    EXPECT_EQ(result.problem.verdict, c.verdict) << c.name << ": " << result.problem.message;
    EXPECT_EQ(result.text, c.text) << c.name;
    EXPECT_EQ(result.bytes_after_zero, c.bytes_after_zero) << c.name;
  }
  EXPECT_EQ(Read(Signed(TagContent{"AFFILIATEID=7&TB_ID=1"})).problem.message,
            "in.exe: the stub would reject this tag at start: Bad AID-Config (AFFILIATEIDFLAGS is "
            "missing)");
  // A table of 12 bytes holds the smallest blob, an empty SEQUENCE.
  Image twelve = Resealed(Prefix(Signed(std::nullopt), kCertificateTableOffset + 12));
  twelve[kCertificateTableOffset + 10] = 0;
  twelve[kCertificateTableOffset + 11] = 0;
  EXPECT_EQ(Read(twelve).problem.message, "in.exe: the signature is not a PKCS#7 SignedData");
}

// A stub changed after signing, in any byte the signature signs, is refused
// before anything is written, and `read` names it with its own verdict; the
// bytes the signature leaves out (CheckSum, the table's directory entry, the
// table) change nothing. A blob that is no Authenticode signature is a
// layout the tool does not take.
TEST(TagStampTest, RefusesAStubTheSignatureNoLongerSigns) {
  using tagtool::Verdict;
  const Image good = Signed(TagContent{"AFFILIATEID=7&AFFILIATEIDFLAGS=.8"});
  const std::size_t entry = kCertificateTableOffset;
  struct Case {
    const char* name;
    Image image;
    Verdict verdict;
  } cases[] = {
      {"as signed", good, Verdict::kGoodTag},
      {"a header byte", Patched(good, kNtOffset + 8, {0x5A}), Verdict::kNotCovered},
      {"the last byte before the table", Patched(good, entry - 1, {0x01}), Verdict::kNotCovered},
      {"the DOS stub", Patched(good, 0x40, {0x01}), Verdict::kNotCovered},
      {"the CheckSum", Patched(good, kNtOffset + 0x58, {1, 2, 3, 4}), Verdict::kGoodTag},
      {"the signed digest itself", Patched(good, entry + 8 + test::kDigestInBlob, {0xFF}),
       Verdict::kNotCovered},
      {"no SignedData", SignedImage(test::kAuthenticodeDerLength, std::nullopt),
       Verdict::kMalformed},
      {"a SHA-256 digest one byte long", test::AuthenticodeImage(std::nullopt, 126, 33),
       Verdict::kMalformed},
      {"a SHA-256 digest one byte short", test::AuthenticodeImage(std::nullopt, 124, 31),
       Verdict::kMalformed},
  };
  for (const auto& c : cases) {
    Image stamped;
    const std::string problem = Stamp(c.image, kGoodTag, &stamped);
    EXPECT_EQ(problem.empty(), c.verdict == Verdict::kGoodTag) << c.name << ": " << problem;
    EXPECT_EQ(stamped.empty(), !problem.empty()) << c.name;
    const tagtool::ReadResult read = Read(c.image);
    const Verdict seen = read.layout_fault.empty() ? read.problem.verdict : read.layout_verdict;
    EXPECT_EQ(seen,
              c.verdict == Verdict::kMalformed && !read.found ? Verdict::kMalformed : c.verdict)
        << c.name << ": " << read.problem.message << read.layout_fault;
  }
  Image stamped;
  EXPECT_EQ(Stamp(Patched(good, kNtOffset + 8, {0x5A}), kGoodTag, &stamped),
            "in.exe: the signature does not sign this file's bytes (changed since it was signed); "
            "sign it again");
  EXPECT_EQ(Stamp(SignedImage(test::kAuthenticodeDerLength, std::nullopt), kGoodTag, &stamped),
            "in.exe: the signature is not a PKCS#7 SignedData");
  EXPECT_EQ(Stamp(test::AuthenticodeImage(std::nullopt, 126, 33), kGoodTag, &stamped),
            "in.exe: the signed digest has the wrong length");
}

// An input changed after its digest was checked gives no copy: the copy's
// own bytes do not give the checked fingerprint.
TEST(TagStampTest, RefusesACopyOfAnInputThatChanged) {
  Image image = Signed(std::nullopt);
  tagtool::MemorySource source("in.exe", image);
  tagtool::StampPlan plan;
  ASSERT_TRUE(tagtool::PlanStamp(source, &plan).ok());
  tagtool::MemorySink first("first.exe");
  EXPECT_TRUE(tagtool::WriteStamped(plan, kGoodTag, source, first).ok());
  image[0x40] ^= 1;  // the source reads the image as it is now
  tagtool::MemorySink second("second.exe");
  const tagtool::Problem problem = tagtool::WriteStamped(plan, kGoodTag, source, second);
  EXPECT_EQ(problem.verdict, tagtool::Verdict::kInputChanged);
  EXPECT_EQ(problem.message, "in.exe: changed while the copy was written; the copy is not kept");
}

// Bytes appended behind the table: the stamp refuses the file, but the stub
// still finds the tag, so `read` shows it with the tag's own verdict and
// names the layout's fault beside it.
TEST(TagStampTest, ReadsATagTheStampWouldRefuse) {
  using tagtool::Verdict;
  for (const std::string text : {"AFFILIATEID=7&AFFILIATEIDFLAGS=.8", "AFFILIATEID=7&TB_ID=1"}) {
    Image image = Signed(TagContent{text});
    const std::string appended = "overlay!";
    image.insert(image.end(), appended.begin(), appended.end());
    const tagtool::ReadResult result = Read(image);
    EXPECT_TRUE(result.found) << text;
    EXPECT_EQ(result.text, text);
    EXPECT_EQ(result.problem.verdict,
              text.find("FLAGS") != std::string::npos ? Verdict::kGoodTag : Verdict::kRejectedTag);
    EXPECT_EQ(result.layout_fault,
              "in.exe: the certificate table is not the last thing in the file");
  }
  // Without a tag the layout's fault is the verdict.
  Image untagged = Signed(std::nullopt);
  untagged.push_back('x');
  const tagtool::ReadResult result = Read(untagged);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.problem.verdict, Verdict::kMalformed);
}

}  // namespace
}  // namespace ombrix
