/*
 * Checks that a log cut into byte ranges gives the same lines as one reading, and that a test for
 * more than n lines agrees with the full count. PiecedLines opens one range for each pair of
 * neighbouring cuts and joins what ReadLines drains from them, so a line lost or given twice at a
 * cut shows up as a difference from the whole.
 */
#include <gtest/gtest.h>

#include "engine/FieldToolkit.h"
#include "engine/LogRange.h"
#include "engine/Text.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

std::vector<std::string> ReadLines(std::unique_ptr<LogInput> input) {
  // The buffer of 16 bytes makes even short logs need several refills. Each line is copied,
  // because the view is reused by the next call.
  LogReader reader(std::move(input), 16);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextLine(line)) lines.emplace_back(line);
  return lines;
}

// The lines of the pieces cut at cuts, one after the other.
std::vector<std::string> PiecedLines(const std::string& path, const std::vector<int64_t>& cuts) {
  std::vector<std::string> lines;
  // Neighbouring cuts share an offset, so n cuts make n - 1 ranges with no gap and no overlap.
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    std::vector<std::string> piece = ReadLines(OpenLogRange(path, LogRange{cuts[i], cuts[i + 1]}));
    lines.insert(lines.end(), piece.begin(), piece.end());
  }
  return lines;
}

// Logs with every awkward place a cut can fall on; each is cut at every pair
// of offsets and must give exactly the lines of one reading.
TEST(LogRange, AnyCutsGiveTheWholeLogsLines) {
  const std::string logs[] = {
      "a\r\nb\r\n",
      "a\nb\n",
      "a\rb",
      "a\n\rb",
      "\r\n\r\n  a\r\n\t b \r\n",
      "a \t \r\n  \n\n b\rc\n\r\n  \t",
      "a\x1a\r\nb\r\nc",
      "a\r\n\x1a\r\nb\r\nc",
      "a b \x1a c\r\nd\r\n",
      "  \x1a\nq",
      "\x1a"
      "a",
      "x" + std::string(40, 'y') + "\r\nz\r\n" + std::string(30, 'w'),
      "last line without end",
      "",
      " \r\n\t\x01",
  };
  test::TempDir dir;
  for (const std::string& log : logs) {
    const std::string path = dir.Write("log", log);
    const std::vector<std::string> whole = ReadLines(LogInput::Open(path));
    const auto size = static_cast<int64_t>(log.size());
    // Three ranges cover the log: the middle one is empty when i equals j, and the last one ends 3
    // bytes past the file. In "a\r\nb\r\n" the cut at 2 falls between the two bytes of one line
    // end and must not add or lose a line.
    for (int64_t i = 0; i <= size; ++i)
      for (int64_t j = i; j <= size; ++j)
        ASSERT_EQ(PiecedLines(path, {0, i, j, size + 3}), whole)
            << "log " << HexEncode(log) << " cuts " << i << ", " << j;
  }
}

TEST(LogRange, EdgesOfTheFile) {
  test::TempDir dir;
  const std::string path = dir.Write("log", "a\r\nb\r\nc");
  // An end of -1 means up to the end of the file. The bytes are a at 0, b at 3 and c at 6, so the
  // range from 3 starts exactly on a line.
  EXPECT_EQ(ReadLines(OpenLogRange(path, LogRange{0, -1})), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ReadLines(OpenLogRange(path, LogRange{3, 100})), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ReadLines(OpenLogRange(path, LogRange{50, 100})), std::vector<std::string>{});
  EXPECT_EQ(ReadLines(OpenLogRange(path, LogRange{4, 4})), std::vector<std::string>{});
}

TEST(LogRange, RefusesWhatHasNoByteRanges) {
  test::TempDir dir;
  // The content is plain text, so it is the name that gets the file refused.
  const std::string gz = dir.Write("log.gz", "whatever");
  EXPECT_THROW(OpenLogRange(gz, LogRange{}), Error);
  EXPECT_THROW(OpenLogRange("-", LogRange{}), Error);
  try {
    OpenLogRange(dir.File("missing"), LogRange{});
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  try {
    OpenLogRange(dir.Path(), LogRange{});
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Access denied");
  }
}

TEST(LogRange, HasMoreLinesThanCountsLikeTheReader) {
  const std::string logs[] = {
      "a\nb\nc\nd\ne\nf",
      "a\nb\nc\nd\ne\n",
      "a\n\n\n b\r\n\r\nc",
      "a\nb\x1a\nc\nd",
      "a\r\n\r\n\r\n  \t",
      "",
      std::string(200000, 'x') + "\ny",
  };
  for (const std::string& log : logs) {
    const int64_t lines = CountLines(*LogInput::FromMemory(log));
    // The range runs from 0 to one past the count, so the answer is checked on both sides of its
    // turning point. Each call needs a new input because reading uses it up.
    for (int64_t n = 0; n <= lines + 1; ++n)
      EXPECT_EQ(HasMoreLinesThan(*LogInput::FromMemory(log), n), lines > n)
          << log.substr(0, 20) << " n " << n;
  }
}

}  // namespace
}  // namespace tervane
