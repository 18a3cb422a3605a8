#include "engine/LogReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/Text.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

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
      {"a\x1a\r\nb", {"a"}},                        // Ctrl-Z ends the file
      {"a\r\n\x1a\r\nb", {"a"}},
      {"\x1a" "a", {}},
      {"a b\x01" "c\td", {"a b\x01" "c\td"}},
      {"", {}},
      {" \r\n\t\x01", {}},
      {"last line without end", {"last line without end"}},
      {"x" + std::string(100, 'y') + "\nz", {"x" + std::string(100, 'y'), "z"}},  // longer than the buffer
  };
  for (const Case& c : cases) {
    for (size_t bufferSize : {16, 1 << 16}) {
      EXPECT_EQ(ReadAll(c.bytes, bufferSize), c.lines) << c.bytes.substr(0, 20) << " buffer " << bufferSize;
      auto input = LogInput::FromMemory(c.bytes);
      EXPECT_EQ(CountLines(*input), static_cast<int64_t>(c.lines.size())) << c.bytes.substr(0, 20);
    }
  }
}

TEST(LogReader, PhysicalLinesKeepBlanks) {
  LogReader reader(LogInput::FromMemory("\r\n  a\r\nb\nc\rd"), 4);
  for (const char* expected : {"", "  a", "b", "c", "d", "", ""}) EXPECT_EQ(reader.ReadPhysicalLine(), expected);
}

TEST(LogReader, CountAcrossBufferBoundaries) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += (i % 3 == 0 ? "line\r\n" : i % 3 == 1 ? "  other\n\n" : "x\r");
  auto input = LogInput::FromMemory(bytes);
  EXPECT_EQ(CountLines(*input), 100000);
  EXPECT_EQ(ReadAll(bytes, 1 << 10).size(), 100000u);
}

TEST(LogInput, OpenErrorsUseTheRunTimeTexts) {
  test::TempDir dir;
  std::string file = dir.Write("file.log", "a\n");
  struct Case {
    std::string path, message;
  } cases[] = {{dir.File("missing.log"), "File not found"},
               {dir.Path(), "Access denied"},
               {file + "/below", "Path not found"}};
  for (const Case& c : cases) {
    try {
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
  gzclose(out);
  LogReader reader(LogInput::Open(path));
  std::string_view line;
  std::vector<std::string> lines;
  while (reader.NextLine(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));

  std::string broken = dir.Write("broken.log.gz", std::string("\x1f\x8b\x08\x00garbage", 11));
  EXPECT_THROW(
      {
        auto input = LogInput::Open(broken);
        CountLines(*input);
      },
      Error);
}

}  // namespace
}  // namespace tervane
