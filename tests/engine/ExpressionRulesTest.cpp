#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/ExpressionRules.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(ExpressionRules, ParsesDescriptionAfterTheLastSpace) {
  auto rules = ParseExpressionRules(LineList(
      {"# comment", "", "\\bor\\s+(\\d+)\\s*=\\s*\\1 SQL_Tautology", "a b  c Spaced\r", "x{2,} Two"}));
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].expression, "\\bor\\s+(\\d+)\\s*=\\s*\\1");
  EXPECT_EQ(rules[0].description, "SQL_Tautology");
  EXPECT_EQ(rules[0].lineNumber, 3u);
  EXPECT_EQ(rules[1].expression, "a b  c");
  EXPECT_EQ(rules[1].description, "Spaced");

  EXPECT_EQ(ErrorOf([] {
              ParseExpressionRules(LineList({"ok Fine", "nodescription"}));
            }),
            "Expression rule line 2 has no description (the last word of the line)");
  EXPECT_EQ(ErrorOf([] { ParseExpressionRules(LineList({"trailing "})); }),
            "Expression rule line 1 has no description (the last word of the line)");
  EXPECT_EQ(ErrorOf([] { ParseExpressionRules(LineList({"  Desc"})); }),
            "Expression rule line 1 has no expression");
}

TEST(ExpressionRules, CompileErrorsNameTheLine) {
  auto bad = ParseExpressionRules(LineList({"fine A", "# c", "(unclosed B"}));
  std::string error = ErrorOf([&] { ExpressionRules rules(bad); });
  EXPECT_EQ(error.rfind("Expression rule line 3: ", 0), 0u) << error;
  // A rule that matches the empty text would fire on every request.
  error = ErrorOf([] { ExpressionRules rules(ParseExpressionRules(LineList({"a* Empty"}))); });
  EXPECT_EQ(error.rfind("Expression rule line 1: ", 0), 0u) << error;
}

TEST(ExpressionRules, FirstRuleInListOrderWins) {
  ExpressionRules rules(ParseExpressionRules(LineList({
      "sleep\\(\\d+\\) Time_Based",
      "union\\s+select Union",
      "select Select",
      "\\x00 Nul",
  })));
  struct Case {
    std::string text;
    uint32_t rule;
  } cases[] = {
      {"/a?id=1 union select sleep(5)", 0},  // rule 0 matches later in the text but comes first in the list
      {"/a?id=1 UNION  SELECT 2", 1},        // letter case does not count
      {"/a?q=select", 2},
      {std::string("/a\0b", 4), 3},
      {"/plain", ExpressionRules::kNone},
      {"", ExpressionRules::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(rules.Match(c.text), c.rule) << c.text;
  EXPECT_EQ(ExpressionRules().Match("anything"), ExpressionRules::kNone);
}

TEST(ExpressionRules, SeveralThreadsAndDatabasesAtOnce) {
  ExpressionRules a(ParseExpressionRules(LineList({"aa+ A"}))),
      b(ParseExpressionRules(LineList({"b{3} B", "c C"})));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (a.Match("xaay") != 0 || a.Match("xay") != ExpressionRules::kNone) ++wrong;
        if (b.Match("cbbb") != 0 || b.Match("c") != 1) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(ExpressionRules, CompiledRulesAreCachedAndABadCacheIsIgnored) {
  test::TempDir dir;
  const std::string cache = dir.File("cache");
  const auto rules = ParseExpressionRules(LineList({"sleep\\(\\d+\\) Time_Based", "union\\s+select Union"}));
  auto cacheFiles = [&] {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
      files.push_back(entry.path().string());
    return files;
  };
  auto works = [](const ExpressionRules& r) { return r.Match("/?q=1 union select sleep(3)") == 0; };

  EXPECT_TRUE(works(ExpressionRules(rules, cache)));  // compiles and writes the cache
  const size_t written = cacheFiles().size();         // the whole set's and the narrow sets'
  ASSERT_GE(written, 1u);
  const std::string file = cacheFiles()[0];
  EXPECT_TRUE(works(ExpressionRules(rules, cache)));  // reads them back
  EXPECT_EQ(cacheFiles().size(), written);

  // Other rules get a file of their own.
  EXPECT_EQ(ExpressionRules(ParseExpressionRules(LineList({"x+y X"})), cache).Match("axxy"), 0u);
  EXPECT_GT(cacheFiles().size(), written);

  // A damaged or cut file is refused and written anew.
  const std::string good = test::ReadFile(file);
  std::string damaged = good;
  damaged[damaged.size() / 2] ^= 0x5A;
  for (const std::string& bad : {damaged, good.substr(0, good.size() / 3), std::string()}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
    EXPECT_TRUE(works(ExpressionRules(rules, cache)));
    EXPECT_EQ(test::ReadFile(file), good);
  }
  // A cache that cannot be written costs only the compile.
  EXPECT_TRUE(works(ExpressionRules(rules, dir.Write("plain-file", "x") + "/sub")));
}

}  // namespace
}  // namespace tervane
