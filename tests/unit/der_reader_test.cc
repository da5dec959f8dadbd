// The tag tool's DER reader at the edges of its bounds: a header cut short,
// lengths that end exactly at the data's end or one byte past it, in the
// short and the long form, and the lengths and tag numbers it refuses.
#include "tools/ombrix-tag/der_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ombrix {
namespace {

using tagtool::DerElement;
using tagtool::DerReader;
using Bytes = std::vector<std::uint8_t>;

// A header and `filler` bytes of contents.
Bytes Element(Bytes header, std::size_t filler) {
  header.resize(header.size() + filler, 0x5A);
  return header;
}

// One element alone: read whole, or refused. Each buffer is its exact size,
// so that under AddressSanitizer any read past it is caught as well.
TEST(DerReaderTest, OneElementAtTheEdges) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool read;
    std::size_t header = 0;  // where the contents start
    std::size_t size = 0;
  } cases[] = {
      {"nothing", {}, false},
      {"a tag alone", {0x04}, false},
      {"empty contents", {0x05, 0x00}, true, 2, 0},
      {"short form to the end", Element({0x04, 0x02}, 2), true, 2, 2},
      {"short form one past the end", Element({0x04, 0x03}, 2), false},
      {"short form one short of the end", Element({0x04, 0x01}, 2), true, 2, 1},
      {"the longest short form", Element({0x04, 0x7F}, 127), true, 2, 127},
      {"one length octet to the end", Element({0x04, 0x81, 0x80}, 128), true, 3, 128},
      {"one length octet one past the end", Element({0x04, 0x81, 0x80}, 127), false},
      {"two length octets to the end", Element({0x04, 0x82, 0x01, 0x00}, 256), true, 4, 256},
      {"two length octets one past the end", Element({0x04, 0x82, 0x01, 0x00}, 255), false},
      {"four length octets", Element({0x04, 0x84, 0x00, 0x00, 0x01, 0x02}, 258), true, 6, 258},
      {"four length octets beyond any data", {0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"five length octets", Element({0x04, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01}, 1), false},
      {"indefinite length", {0x30, 0x80, 0x00, 0x00}, false},
      {"a long-form header without its length octet", {0x04, 0x81}, false},
      {"a long-form header one length octet short", {0x04, 0x82, 0x01}, false},
      {"a long-form header ending the data", {0x04, 0x82, 0x00, 0x00}, true, 4, 0},
      {"the highest low tag number", {0x1E, 0x00}, true, 2, 0},
      {"a high tag number", {0x1F, 0x01, 0x00}, false},
      {"a constructed high tag number", {0x3F, 0x01, 0x00}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DerReader reader(c.bytes.data(), c.bytes.size());
    DerElement element;
    ASSERT_EQ(reader.Next(&element), c.read);
    if (!c.read) continue;
    EXPECT_EQ(element.tag, c.bytes[0]);
    EXPECT_EQ(element.contents, c.bytes.data() + c.header);
    EXPECT_EQ(element.size, c.size);
    EXPECT_EQ(reader.AtEnd(), c.header + c.size == c.bytes.size());
  }
}

// Elements follow one another without gap; a constructed element's
// contents are read as a run of their own, bounded by that element; a run
// that ends in part of a header refuses it, and so does every later read.
TEST(DerReaderTest, ElementsInTurn) {
  const Bytes bytes = {0x30, 0x05, 0x02, 0x01, 0x07, 0x05, 0x00, 0x04, 0x01, 'x', 0x04};
  DerReader reader(bytes.data(), bytes.size());
  DerElement sequence;
  ASSERT_TRUE(reader.Expect(tagtool::kDerSequence, &sequence));
  EXPECT_EQ(sequence.contents, bytes.data() + 2);
  EXPECT_EQ(sequence.size, 5u);

  DerReader inside(sequence);
  DerElement integer;
  DerElement null;
  ASSERT_TRUE(inside.Expect(tagtool::kDerInteger, &integer));
  EXPECT_EQ(integer.size, 1u);
  EXPECT_EQ(integer.contents[0], 0x07);
  EXPECT_FALSE(inside.AtEnd());
  ASSERT_TRUE(inside.Expect(tagtool::kDerNull, &null));
  EXPECT_EQ(null.contents, bytes.data() + 7);
  EXPECT_TRUE(inside.AtEnd());
  EXPECT_FALSE(inside.Next(&null));

  DerElement string;
  EXPECT_FALSE(reader.Expect(tagtool::kDerInteger, &string));
  EXPECT_EQ(string.tag, tagtool::kDerOctetString);
  EXPECT_EQ(string.contents, bytes.data() + 9);
  EXPECT_FALSE(reader.AtEnd());
  DerElement rest;
  EXPECT_FALSE(reader.Next(&rest));
  EXPECT_FALSE(reader.Next(&rest));
  EXPECT_FALSE(reader.AtEnd());
}

// An object identifier matches only with its tag, its length and every
// octet of its contents.
TEST(DerReaderTest, ObjectIdentifiers) {
  const std::uint8_t sha256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  const Bytes bytes = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  DerElement id{tagtool::kDerObjectId, bytes.data() + 2, 9};
  EXPECT_TRUE(tagtool::IsObjectId(id, sha256, sizeof sha256));
  EXPECT_FALSE(tagtool::IsObjectId(id, sha256, sizeof sha256 - 1));
  DerElement shorter = id;
  shorter.size = 8;
  EXPECT_FALSE(tagtool::IsObjectId(shorter, sha256, sizeof sha256));
  DerElement string = id;
  string.tag = tagtool::kDerOctetString;
  EXPECT_FALSE(tagtool::IsObjectId(string, sha256, sizeof sha256));
  const std::uint8_t sha384[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02};
  EXPECT_FALSE(tagtool::IsObjectId(id, sha384, sizeof sha384));
}

}  // namespace
}  // namespace ombrix
