#include <gtest/gtest.h>

#include <random>

#include "engine/CheckedLines.h"
#include "engine/LineRules.h"
#include "engine/Text.h"

namespace tervane {
namespace {

struct Seen {
  int64_t lines = 0;
  std::vector<std::pair<int64_t, std::string>> alerts;  // line number, text
  bool operator==(const Seen&) const = default;
};

// The lines and alerts of bytes as the one-line-at-a-time reader finds them.
Seen Sequential(const std::string& bytes, const LineChecker& checker, const FieldMap& map) {
  Seen seen;
  LogReader reader(LogInput::FromMemory(bytes));
  std::string_view line;
  while (reader.NextLine(line)) {
    ++seen.lines;
    if (checker.CheckLine(line, map).Fires()) seen.alerts.emplace_back(seen.lines, std::string(line));
  }
  return seen;
}

Seen Pipelined(std::unique_ptr<LogInput> input, const LineChecker& checker, const FieldMap& map,
               unsigned threads, size_t blockSize) {
  Seen seen;
  CheckedLines lines(std::move(input), checker, map, threads, blockSize);
  while (const CheckedBlock* block = lines.Next()) {
    for (const auto& alert : block->alerts)
      seen.alerts.emplace_back(seen.lines + alert.line + 1, std::string(alert.text));
    seen.lines += block->lineCount;
  }
  return seen;
}

TEST(CheckedLines, SameLinesAndAlertsAsReadingOneLineAtATime) {
  const LineChecker checker(LineList(), PathSet(), LineList({"zz Z", "< X"}));
  FieldMap map;
  map.request = 2;
  const char pieces[] = {'a', 'b', ' ', 'z', '<', '\r', '\n', '\t', '\x1a'};
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    size_t length = random() % 400;
    for (size_t i = 0; i < length; ++i) {
      char c = pieces[random() % sizeof pieces];
      if (c == '\x1a' && random() % 4) c = 'a';  // Ctrl-Z now and then
      bytes += c;
    }
    const Seen expected = Sequential(bytes, checker, map);
    for (unsigned threads : {1u, 3u})
      for (size_t blockSize : {size_t(1), size_t(7), size_t(64), size_t(1) << 20})
        ASSERT_EQ(Pipelined(LogInput::FromMemory(bytes), checker, map, threads, blockSize), expected)
            << "round " << round << " threads " << threads << " block " << blockSize;
  }
}

// A block's lines checked together (the expression rules matched in one
// pass) get the verdicts they get one at a time, also for the first rule
// among several that match and with the request shape after the rules.
TEST(CheckedLines, ABlockGetsTheVerdictsOfItsLinesCheckedOneAtATime) {
  const LineList rules({"union\\s+select Union", "\\.\\.(/|$) Traversal", "\\|\\s*id\\b Pipe",
                        "<script Script", "^/a/ Start", "x$ End", "select Select"});
  const DeepChecks deep(PathSet(), LineList(), ExpressionRules(ParseExpressionRules(rules)));
  // Two checkers alike: each keeps its own memo of verdicts, so the one
  // checked a line at a time does not read the answers of the other.
  LineChecker inBlocks(LineList(), PathSet(), LineList({"zz Z"}));
  LineChecker alone(LineList(), PathSet(), LineList({"zz Z"}));
  inBlocks.SetDeepChecks(&deep);
  alone.SetDeepChecks(&deep);
  FieldMap map;
  map.method = 1;
  map.request = 2;
  const char* methods[] = {"GET", "PUT", "TRACE", "\"GET"};
  const char* pieces[] = {"/a",  "/",       "union", "+", "select", "..",  "|id",
                          "%20", "<script", "?q=",   "x", "zz",     ".php"};
  std::mt19937 random(5);
  for (int round = 0; round < 100; ++round) {
    std::string bytes;
    for (int line = 0; line < 40; ++line) {
      bytes += methods[random() % 4];
      bytes += ' ';
      for (int piece = random() % 5; piece >= 0; --piece) bytes += pieces[random() % 13];
      bytes += '\n';
    }
    CheckedBlock block;
    CheckBlock(bytes, inBlocks, map, block);
    std::vector<std::pair<uint32_t, std::string>> expected, found;
    LineSplitter splitter(bytes);
    std::string_view line;
    for (uint32_t index = 0; splitter.Next(line); ++index) {
      const Verdict verdict = alone.CheckLine(line, map);
      if (verdict.Fires()) expected.emplace_back(index, std::string(alone.Description(verdict)));
    }
    for (const auto& alert : block.alerts)
      found.emplace_back(alert.line, std::string(inBlocks.Description(alert.verdict)));
    ASSERT_EQ(found, expected) << bytes;
  }
}

// Delivers its bytes, then fails.
class FailingInput : public LogInput {
 public:
  explicit FailingInput(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Read(char* buffer, size_t size) override {
    if (done_) throw Error("disk on fire");
    done_ = true;
    size_t n = std::min(size, bytes_.size());
    std::copy_n(bytes_.data(), n, buffer);
    return n;
  }

 private:
  std::string bytes_;
  bool done_ = false;
};

TEST(CheckedLines, ReadErrorsComeAfterTheLinesReadBeforeThem) {
  const LineChecker checker(LineList(), PathSet(), LineList({"< X"}));
  CheckedLines lines(std::make_unique<FailingInput>("a <\nb <\nunfinished <"), checker,
                     FieldMap{1, 1, 1, 1, 2, 1, 1}, 2, 1 << 20);
  int64_t count = 0;
  try {
    while (const CheckedBlock* block = lines.Next()) count += block->lineCount;
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "disk on fire");
  }
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace tervane
