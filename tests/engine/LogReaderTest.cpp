/*
 * Checks how bytes become lines, through three routes that must agree: LogReader handing out
 * lines, CountLines only counting them, and a bounded input that shortens long lines before either
 * sees them. Most tests compare one route with another, or with a slow rule written out in the
 * test. Buffer and read sizes vary on purpose, because a line end or a blank run may be split
 * between two reads. The last tests cover opening files, their error texts and gzip logs.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>

#include "engine/LineRules.h"
#include "engine/LogReader.h"
#include "engine/Text.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

// Gives the lines as owned strings, since each view is valid only until the reader moves on. The
// buffer size is a parameter because it must never change the result.
std::vector<std::string> ReadAll(const std::string& bytes, size_t bufferSize) {
  LogReader reader(LogInput::FromMemory(bytes), bufferSize);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextLine(line)) lines.emplace_back(line);
  return lines;
}

TEST(LogReader, LineRules) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},  // LF-only line ends, as Linux servers write them
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"\r\n\r\n  a\r\n\t b \r\n", {"a", "b "}},  // blank lines and leading blanks are skipped
      {"a\x1a\r\nb", {"a\x1a", "b"}},             // Ctrl-Z is an ordinary byte: it hides nothing after it
      {"a\r\n\x1a\r\nb", {"a", "b"}},
      {"\x1a"
       "a",
       {"a"}},
      {"a b\x01"
       "c\td",
       {"a b\x01"
        "c\td"}},
      {"", {}},
      {" \r\n\t\x01", {}},
      {"last line without end", {"last line without end"}},
      {"x" + std::string(100, 'y') + "\nz", {"x" + std::string(100, 'y'), "z"}},  // longer than the buffer
  };
  for (const Case& c : cases) {
    // With 16 bytes the longer cases cross several refills, and with 65536 each case fits at once.
    for (size_t bufferSize : {16, 1 << 16}) {
      EXPECT_EQ(ReadAll(c.bytes, bufferSize), c.lines) << c.bytes.substr(0, 20) << " buffer " << bufferSize;
      // A new input is needed, as the one inside ReadAll has been read to its end.
      auto input = LogInput::FromMemory(c.bytes);
      EXPECT_EQ(CountLines(*input), static_cast<int64_t>(c.lines.size())) << c.bytes.substr(0, 20);
    }
  }
}

TEST(LogReader, PhysicalLinesKeepBlanks) {
  LogReader reader(LogInput::FromMemory("\r\n  a\r\nb\nc\rd"), 4);
  // "\r\n" ends one line, and a lone "\n" or "\r" does too. Blank lines and leading blanks are
  // kept here, unlike with NextLine. Past the end the reader keeps returning an empty line, so the
  // text alone does not tell an empty line from the end.
  for (const char* expected : {"", "  a", "b", "c", "d", "", ""})
    EXPECT_EQ(reader.ReadPhysicalLine(), expected);
  // A physical line keeps at most maxLine bytes; the next read starts after its end.
  LogReader longLines(LogInput::FromMemory("abcdefgh\r\nxy"), 4);
  // The bytes "defgh" are dropped with the rest of their line and do not come back as a line of
  // their own.
  EXPECT_EQ(longLines.ReadPhysicalLine(3), "abc");
  EXPECT_EQ(longLines.ReadPhysicalLine(3), "xy");
}

// Reads through the bounded input in steps of readSize until it returns 0. Since 0 means the end,
// the input may not return it merely because everything in one step was dropped, as happens inside
// a long blank run.
std::string ReadBounded(const std::string& bytes, size_t maxLine, size_t readSize) {
  auto input = LogInput::Bounded(LogInput::FromMemory(bytes), maxLine);
  std::string out;
  std::vector<char> buffer(readSize);
  while (size_t n = input->Read(buffer.data(), buffer.size())) out.append(buffer.data(), n);
  return out;
}

// The longest stretch of bytes without a line end: what a block reader
// must hold at once.
size_t LongestStretch(const std::string& bytes) {
  size_t longest = 0, run = 0;
  for (char c : bytes) {
    // The longest run is updated at every byte, so a last stretch without a line end counts too.
    run = IsLineEnd(c) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST(LogReader, BoundedInputCutsLongLinesAndLongBlankRuns) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;  // cut to 4 bytes
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {std::string(1000, '\0') + "a\n" + std::string(500, ' ') + "\r\n\r\nb", {"a", "b"}},
      {"abcdefghij\r\nk\r\n", {"abcd", "k"}},
      {"abcd\nef", {"abcd", "ef"}},
      {"a\t\x01"
       "b\n",
       {"a\t\x01"
        "b"}},  // blanks inside a line stay
      {"abcdefgh", {"abcd"}},
      {std::string(5000, '\0'), {}},
      {"  abcd\n   efgh", {"abcd", "efgh"}},  // blanks before a line do not count
  };
  // A read size of 1 makes the input remember between calls how much of the line it has passed on
  // and whether the line has begun.
  for (const Case& c : cases)
    for (size_t readSize : {1, 3, 4096}) {
      const std::string got = ReadBounded(c.bytes, 4, readSize);
      EXPECT_EQ(ReadAll(got, 1 << 16), c.lines) << c.bytes.substr(0, 20) << " read " << readSize;
      // Equal lines are not enough: leading blanks would be skipped by the reader anyway, so only
      // this check shows that long blank runs were really shortened.
      EXPECT_LE(LongestStretch(got), 4u) << c.bytes.substr(0, 20) << " read " << readSize;
    }
}

// Random logs, read in pieces of many sizes, against the rule byte by byte
// (a line keeps its first maxLine bytes, blanks before it not counted): the
// same lines, and never more than maxLine bytes without a line end.
TEST(LogReader, BoundedInputKeepsWhatTheRuleKeeps) {
  // The fixed seed gives the same logs on every run, so a failing round can be repeated.
  std::mt19937 random(9);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    while (bytes.size() < 3000) {
      // Half of the picks add up to 89 equal letters, five in twelve add a single blank or line
      // end, and one in twelve adds a run of up to 199 blanks.
      const int kind = static_cast<int>(random() % 12);
      if (kind < 6)
        bytes += std::string(random() % 90, static_cast<char>('a' + random() % 3));
      else if (kind < 11)
        bytes += " \t\r\n\0\n"[random() % 6];
      else
        bytes += std::string(random() % 200, " \0"[random() % 2]);  // a blank run
    }
    // The small limits cut many lines, while 5000 is more than a whole log can hold, at most 3198
    // bytes, so nothing may be cut there.
    for (size_t maxLine : {size_t(4), size_t(64), size_t(150), size_t(5000), kDefaultMaxLine}) {
      std::string expected;
      size_t length = 0;
      for (char c : bytes) {
        // Blanks are dropped only while the line has no byte yet; later ones count towards maxLine
        // like any other byte.
        if (length == 0 && IsBlank(c)) continue;
        if (IsLineEnd(c)) {
          expected += c;
          length = 0;
          continue;
        }
        // With maxLine 4, "abcdef" leaves "abcd"; the line end is added above whatever the length,
        // so the next line stays apart.
        if (length < maxLine) expected += c;
        ++length;
      }
      const std::vector<std::string> lines = ReadAll(expected, 1 << 16);
      for (size_t readSize : {size_t(1), size_t(17), size_t(100), size_t(4096), size_t(1) << 16}) {
        const std::string got = ReadBounded(bytes, maxLine, readSize);
        ASSERT_EQ(ReadAll(got, 1 << 16), lines)
            << "round " << round << " max " << maxLine << " read " << readSize;
        ASSERT_LE(LongestStretch(got), maxLine)
            << "round " << round << " max " << maxLine << " read " << readSize;
      }
    }
  }
}

TEST(LogReader, CountAcrossBufferBoundaries) {
  std::string bytes;
  // Each of the three pieces adds exactly one line: the second "\n" after "other" only makes a
  // blank line, and the "\r" after "x" ends its line alone. So the total is the number of rounds.
  for (int i = 0; i < 100000; ++i) bytes += (i % 3 == 0 ? "line\r\n" : i % 3 == 1 ? "  other\n\n" : "x\r");
  auto input = LogInput::FromMemory(bytes);
  EXPECT_EQ(CountLines(*input), 100000);
  EXPECT_EQ(ReadAll(bytes, 1 << 10).size(), 100000u);
}

// Hands out its bytes in small pieces of random size.
class ChoppyInput : public LogInput {
 public:
  ChoppyInput(std::string bytes, unsigned seed) : bytes_(std::move(bytes)), random_(seed) {}
  size_t Read(char* buffer, size_t size) override {
    // Gives 1 to 70 bytes, but no more than asked for or left. At the end nothing is left and n is
    // 0, which tells the caller that the input is finished.
    size_t n = std::min({size, bytes_.size() - pos_, size_t(1 + random_() % 70)});
    std::copy_n(bytes_.data() + pos_, n, buffer);
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  std::mt19937 random_;
};

TEST(LogReader, CountAgreesWithTheLineLoopOnRandomBytes) {
  // The repeated entries are weights: letters are the most common and "\n" comes twice as often as
  // "\r".
  const char pieces[] = {'a', 'a', 'a', ' ', '\t', '\r', '\n', '\n', '\x1a', '\x01'};
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    size_t length = random() % 300;
    for (size_t i = 0; i < length; ++i) {
      char c = pieces[random() % sizeof pieces];
      // Seven of eight Ctrl-Z bytes become letters, which leaves about one in 80 bytes.
      if (c == '\x1a' && random() % 8) c = 'a';
      bytes += c;
    }
    auto lines = static_cast<int64_t>(ReadAll(bytes, 1 << 16).size());
    auto whole = LogInput::FromMemory(bytes);
    ASSERT_EQ(CountLines(*whole), lines) << round;
    // The same bytes in small pieces must give the same count, even where "\r" and "\n" arrive in
    // different reads.
    ChoppyInput choppy(bytes, static_cast<unsigned>(round));
    ASSERT_EQ(CountLines(choppy), lines) << round;
  }
}

TEST(LogReader, CountInRangesAgreesWithOnePass) {
  test::TempDir dir;
  std::mt19937 random(3);
  std::string bytes;
  // Builds at least 9 MiB in which each run of letters follows one of four kinds of line end, some
  // with blank lines or leading blanks, so range borders can fall on any of them.
  while (bytes.size() < (9u << 20)) {
    int kind = random() % 10;
    bytes += kind == 0 ? "\r\n  \t" : kind == 1 ? "\n\n" : kind == 2 ? "\r" : "\n";
    bytes += std::string(1 + random() % 200, 'a');
  }
  std::string path = dir.Write("big.log", bytes);
  int64_t expected = CountLines(*LogInput::FromMemory(bytes));
  // One thread is the plain case; the others move the borders to different places in the file, and
  // the sum may not change.
  for (unsigned threads : {1u, 2u, 3u, 7u}) EXPECT_EQ(CountLinesInFile(path, threads), expected) << threads;

  bytes[bytes.size() * 2 / 3] = '\x1a';  // in a later range: nothing after it counts
  path = dir.Write("ctrlz.log", bytes);
  EXPECT_EQ(CountLinesInFile(path, 3), CountLines(*LogInput::FromMemory(bytes)));
  EXPECT_THROW(CountLinesInFile(dir.File("missing.log"), 2), Error);
}

TEST(LogInput, OpenErrorsUseTheRunTimeTexts) {
  test::TempDir dir;
  std::string file = dir.Write("file.log", "a\n");
  // The third path goes through a regular file as if it were a folder, which has a text of its
  // own, different from that of a missing file.
  struct Case {
    std::string path, message;
  } cases[] = {{dir.File("missing.log"), "File not found"},
               {dir.Path(), "Access denied"},
               {file + "/below", "Path not found"}};
  for (const Case& c : cases) {
    try {
      // The error has to come from opening; nothing is read here.
      LogInput::Open(c.path);
      FAIL() << c.path;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(LogInput, GzipLogsAreDecompressed) {
  test::TempDir dir;
  std::string path = dir.File("access.log.gz");
  gzFile out = gzopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::string text = "a\nb\r\nc";
  gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
  // Closing writes out the remaining compressed data and the gzip trailer, so it must come before
  // the file is opened for reading.
  gzclose(out);
  LogReader reader(LogInput::Open(path));
  std::string_view line;
  std::vector<std::string> lines;
  while (reader.NextLine(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));

  // The length is given because the fourth byte is zero, and a string built from the bare literal
  // would end after three bytes.
  std::string broken = dir.Write("broken.log.gz", std::string("\x1f\x8b\x08\x00garbage", 11));
  // Opening and reading are both inside the block, so the test holds whether the damage is noticed
  // at once or only while decompressing. It must end in an Error and not in a short count.
  EXPECT_THROW(
      {
        auto input = LogInput::Open(broken);
        CountLines(*input);
      },
      Error);
}

}  // namespace
}  // namespace tervane
