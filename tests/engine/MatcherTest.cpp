#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/Matcher.h"

namespace tervane {
namespace {

// The smallest id of a pattern that occurs in text, ASCII letters compared
// without regard to case: what the matcher answers, the slow way.
uint32_t Reference(const std::vector<std::string>& patterns, std::string_view text) {
  auto fold = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
  };
  const std::string folded = fold(std::string(text));
  for (size_t i = 0; i < patterns.size(); ++i)
    if (folded.find(fold(patterns[i])) != std::string::npos) return static_cast<uint32_t>(i);
  return CaseFoldMatcher::kNone;
}

std::string RandomText(std::mt19937& random, const char* alphabet, size_t most) {
  std::string text;
  for (size_t n = random() % (most + 1); n > 0; --n) text += alphabet[random() % std::strlen(alphabet)];
  return text;
}

// Small pattern sets (sixteen-bit table) and big ones (thirty-two-bit), each
// text alone and many texts side by side, in batches of every size around
// the number walked at once.
TEST(CaseFoldMatcher, FindsTheFirstPatternAloneAndSideBySide) {
  std::mt19937 random(3);
  for (size_t patternCount : {size_t(1), size_t(40), size_t(6000)}) {
    std::vector<std::string> patterns;
    CaseFoldMatcher matcher;
    for (size_t i = 0; i < patternCount; ++i) {
      patterns.push_back(RandomText(random, "abAB/\xe9", patternCount > 1000 ? 12 : 4));
      if (patterns.back().empty()) patterns.back() = "b";
      matcher.Add(patterns.back(), static_cast<uint32_t>(i));
    }
    matcher.Compile();
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back(RandomText(random, "abAB/\xe9 ", 30));
    std::vector<uint32_t> expected;
    for (const std::string& text : texts) {
      expected.push_back(Reference(patterns, text));
      ASSERT_EQ(matcher.FindMinimum(text), expected.back()) << text;
    }
    for (size_t batch : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(9), texts.size()}) {
      std::vector<std::string_view> views(texts.begin(), texts.begin() + static_cast<long>(batch));
      std::vector<uint32_t> found(batch, 12345);
      matcher.FindMinimumOfMany(views.data(), batch, found.data());
      for (size_t i = 0; i < batch; ++i) ASSERT_EQ(found[i], expected[i]) << texts[i];
    }
  }
}

TEST(CaseFoldMatcher, AnEmptyMatcherFindsNothing) {
  CaseFoldMatcher matcher;
  matcher.Compile();
  EXPECT_EQ(matcher.FindMinimum("anything"), CaseFoldMatcher::kNone);
  std::string_view texts[] = {"a", ""};
  uint32_t found[2] = {0, 0};
  matcher.FindMinimumOfMany(texts, 2, found);
  EXPECT_EQ(found[0], CaseFoldMatcher::kNone);
  EXPECT_EQ(found[1], CaseFoldMatcher::kNone);
}

}  // namespace
}  // namespace tervane
