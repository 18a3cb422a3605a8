/*
 * Checks the string and address helpers of the toolkit against fixed inputs, mostly as tables
 * whose rows run through one loop. The tests share no state and can run in any order. EXPECT
 * checks are used throughout, so a failing row is reported and the rows after it still run.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/FieldToolkit.h"

namespace tervane {
namespace {

// Fields count from 1, and number 0 gives an empty string. Adjacent delimiters enclose an empty
// field: in "a  b" field 2 is empty and field 3 is "b". A caller can't tell an empty field from a
// missing one.
TEST(ExtractField, FieldsAndMissingFields) {
  struct Case {
    std::string text;
    char delimiter;
    // Kept as int so that a failure prints a number; a uint8_t would be streamed as a character.
    int n;
    std::string expected;
  } cases[] = {
      {"GET /a 200", ' ', 1, "GET"},
      {"GET /a 200", ' ', 3, "200"},
      {"GET /a 200", ' ', 4, ""},
      {"GET /a 200", ' ', 0, ""},
      {"a  b", ' ', 1, "a"},
      {"a  b", ' ', 2, ""},
      {"a  b", ' ', 3, "b"},
      {"a  b", ' ', 4, ""},
      {" a", ' ', 1, ""},
      {" a", ' ', 2, "a"},
      {"a b ", ' ', 3, ""},
      {"a b ", ' ', 2, "b"},
      {"abc", ' ', 1, "abc"},
      {"abc", ' ', 2, ""},
      {"", ' ', 1, ""},
      {"", ' ', 255, ""},
      {"/a%n%n", '%', 2, "n"},
      {"/aXbxc", 'x', 2, "c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtractField(c.text, c.delimiter, static_cast<uint8_t>(c.n)), c.expected)
        << '"' << c.text << "\" field " << c.n;
}

// A match formed by an earlier replacement counts too: "a.f.fmtmt" becomes "a.fmt", then "a". An
// empty pattern leaves the text unchanged.
TEST(ReplaceAll, RestartsAfterEveryReplacement) {
  struct Case {
    std::string text, pattern, replacement, expected;
  } cases[] = {
      {"common.fmt", ".fmt", "", "common"},
      {"a.fmt.fmt", ".fmt", "", "a"},
      {"a.f.fmtmt", ".fmt", "", "a"},
      {"A.FMT", ".fmt", "", "A.FMT"},
      {"abb", "ab", "a", "a"},
      {"text", "", "x", "text"},
      {"aaaa", "aa", "b", "bb"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
}

TEST(ReplaceAll, EndsOnEveryInput) {
  EXPECT_EQ(ReplaceAll("a-a", "a", "aa"), "aa-aa");  // the replacement holds the pattern: one pass
  // "ab" by "bba" doubles the b's at every step: the growth stops at a bound.
  std::string grown = ReplaceAll(std::string(40, 'a') + "b", "ab", "bba");
  // Without a bound, each of the 40 a's would double the run of b's, giving 2^40 of them. The
  // limit here is 656 + 4096 + 3 = 4755 characters.
  EXPECT_LE(grown.size(), 16 * 41 + 4096 + 3u);
}

TEST(HexEncode, TwoUpperCaseDigitsPerByte) {
  EXPECT_EQ(HexEncode("/"), "2F");
  EXPECT_EQ(HexEncode("/scripts/..%c0%af../"), "2F736372697074732F2E2E2563302561662E2E2F");
  EXPECT_EQ(HexEncode("/A"), "2F41");
  EXPECT_EQ(HexEncode("/a"), "2F61");
  // A byte above 0x7F must not be sign-extended where char is signed, or extra F digits would
  // appear.
  EXPECT_EQ(HexEncode("\xE9"), "E9");
  EXPECT_EQ(HexEncode(""), "");
}

// After the first octet, a run of zeros of any length counts as zero.
TEST(IsMalformedAddress, WellFormed) {
  for (const char* text : {"192.168.0.1", "10.0.0.1", "127.0.0.1", "255.255.255.255", "1.00.000.0",
                           "192.168.000.1", "1.2.3.0000", "1.2.3.00000000000000000000"})
    EXPECT_FALSE(IsMalformedAddress(text)) << text;
}

// The first octet can't be zero, and a nonzero octet can't have leading zeros, so "000.001" fails
// only on its last part. The twenty nines exceed 64 bits and must not wrap into range.
TEST(IsMalformedAddress, Malformed) {
  for (const char* text : {"",
                           "0.1.2.3",
                           "0.0.0.0",
                           "01.2.3.4",
                           "1.01.1.1",
                           "1.1.1.01",
                           "192.168.000.001",
                           "1.2.3.0001",
                           "256.1.1.1",
                           "1.256.1.1",
                           "1.1.1.256",
                           "1.1.1.0256",
                           "1.1.1.1234",
                           "1234.1.1.1",
                           "1.1234.1.1",
                           "1.2.3",
                           "1.2.3.4.5",
                           "1..2.3",
                           ".1.2.3",
                           "1.2.3.",
                           " 1.2.3.4",
                           "1.2.3.4:80",
                           "-1.2.3.4",
                           "a.b.c.d",
                           "1.2.3.99999999999999999999",
                           "www.example.com",
                           "::1"})
    EXPECT_TRUE(IsMalformedAddress(text)) << '"' << text << '"';
}

TEST(IsIpv6Address, AcceptsOnlyIpv6) {
  EXPECT_TRUE(IsIpv6Address("::1"));
  EXPECT_TRUE(IsIpv6Address("2001:db8::7"));
  EXPECT_TRUE(IsIpv6Address("::ffff:192.0.2.1"));
  EXPECT_FALSE(IsIpv6Address("192.0.2.1"));
  EXPECT_FALSE(IsIpv6Address("2001:db8::g"));
  EXPECT_FALSE(IsIpv6Address(""));
}

}  // namespace
}  // namespace tervane
