#include <gtest/gtest.h>

#include <optional>

#include "engine/ExpressionRules.h"
#include "engine/RequestNormaliser.h"
#include "engine/RuleAlphabet.h"
#include "engine/Text.h"

namespace tervane {
namespace {

TEST(RuleAlphabet, PlainTexts) {
  EXPECT_TRUE(IsPlainText("/assets/app.6a6d5e81.js?ver=6.4.1&x=a,b:c"));
  EXPECT_TRUE(IsPlainText("/Index.HTML"));  // the rules ignore letter case
  EXPECT_TRUE(IsPlainText(""));
  for (const char* text : {"/a b", "/a'", "/a(", "/a;b", "/a%", "/a~", "/a+b", "/a\\b", "/a\tb", "/\xC3\xA9"})
    EXPECT_FALSE(IsPlainText(text)) << text;
}

TEST(RuleAlphabet, WhichExpressionsNeedANonPlainByte) {
  struct Case {
    const char* expression;
    bool needs;
  } cases[] = {
      {"union\\s+select", true},   // a required space
      {"union\\s*select", false},  // the space may be missing
      {"['\"]\\s*or", true},       // a required quote
      {"['\"a]\\s*or", false},     // the class holds a plain byte
      {"[^a-z]x", false},          // a negated class may be plain
      {"sleep\\(\\d+\\)", true},
      {"\\.(bak|old)(\\?|$)", false},
      {"(\\(|;)x|\\|y", true},  // every alternative needs one
      {"(\\(|z)x", false},
      {"(?:\\(|\\[)x", true},
      {"a(\\()?b", false},  // optional
      {"a\\({0,2}b", false},
      {"a\\({1,2}b", true},
      {"\\x00", true},
      {"\\x2f", false},  // "/"
      {"[\\x20\\t]+", true},
      {"[\\s\\d]", false},
      {"\\bexec\\b", false},
      {"^/etc/passwd$", false},
      {"(?i)'", false},  // not read: counted as possibly plain
      {"a{", false},
      {"(unclosed", false},
      {"", false},
      {"<script", true},
      {"[<>]", true},
      {"[!-/]", false},                // a range that holds "-", "." and "/"
      {"=[\\x80-\\xff]?['\"]", true},  // ranges written with escapes at both ends
      {"[\\x2d-\\x2f]", false},
      {"[\\!-\\\"]x", true},
      {"~$", true},
      {"\\$\\{", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeedsByteOutside(c.expression, TextAlphabet::kPlain), c.needs) << c.expression;
}

TEST(RuleAlphabet, CommonAlphabet) {
  EXPECT_EQ(AlphabetOf("/a,b"), TextAlphabet::kPlain);
  for (const char* text : {"/search?q=red shoes", "/a|b", "/~user/", "/a%", "/\xC3\xA9", "/a[1]=2", "/#x"})
    EXPECT_EQ(AlphabetOf(text), TextAlphabet::kCommon) << text;
  for (std::string_view text : {"/a'", "/a b(", "/a;b", "/a\tb", "/a<", "/a$", "/a{", "/a\\"})
    EXPECT_EQ(AlphabetOf(text), TextAlphabet::kAny) << text;
  EXPECT_EQ(AlphabetOf(std::string_view("/\0", 2)), TextAlphabet::kAny);
  struct Case {
    const char* expression;
    bool needs;
  } cases[] = {
      {"union\\s+select", false},  // a space is common
      {"union[\\s(]+select", false},
      {"or\\s*['\"]", true},
      {"\\|\\s*id\\b", false},
      {"[\\r\\n]", true},
      {"\\t", true},
      {"\\$\\{", true},
      {"<script", true},
      {"[;|]x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeedsByteOutside(c.expression, TextAlphabet::kCommon), c.needs) << c.expression;
}

// An expression rewritten for an alphabet drops what only other bytes
// could match, and nothing more.
TEST(RuleAlphabet, ExpressionsForAnAlphabet) {
  constexpr TextAlphabet kPlain = TextAlphabet::kPlain, kCommon = TextAlphabet::kCommon;
  struct Case {
    const char* expression;
    TextAlphabet alphabet;
    std::optional<std::string> expected;
  } cases[] = {
      {"&\\s*(id|ls)(\\s+[^\\s=&]|\\s*[;|`]|\\s*$)", kPlain, "&(id|ls)($)"},
      // the space is the only white space, and "|" the only byte of "[;|`]", in the common alphabet
      {"&\\s*(id|ls)(\\s+[^\\s=&]|\\s*[;|`]|\\s*$)", kCommon,
       "&\\x20*(id|ls)(\\x20+[\\x21\\x23\\x25\\x2a-\\x3a\\x3f-\\x40\\x5b\\x5d-\\x5f\\x61-"
       "\\x7a\\x7c\\x7e\\x80-"
       "\\xff]|\\x20*\\x7c|\\x20*$)"},
      {"(?:;|&&)\\s*cat\\b", kPlain, "(?:&&)cat\\b"},
      {"a\\({0,2}b[\\r\\n]?", kPlain, "ab"},
      {"union\\s+select", kPlain, std::nullopt},
      {"union\\s+select", kCommon, "union\\x20+select"},
      {"[;|&`]\\s*id", kPlain, "\\x26id"},
      {"[a-cA]x", kPlain, "[\\x61-\\x63]x"},
      {"[Aa]x", kPlain, "ax"},
      {"(\\(|;)x", kCommon, std::nullopt},
      // a class becomes the bytes of the alphabet it holds, so neither it nor
      // an escape matches the line end that joins texts
      {"x[^a]*\\x2f\\x00?", kPlain, "x[\\x26\\x2c-\\x3a\\x3d\\x3f\\x5f\\x62-\\x7a]*\\x2f"},
      {"[^]x]a", kPlain, "[\\x26\\x2c-\\x3a\\x3d\\x3f\\x5f\\x61-\\x77\\x79-\\x7a]a"},  // "]" and "-" first
      {"[^-x]a", kPlain, "[\\x26\\x2c\\x2e-\\x3a\\x3d\\x3f\\x5f\\x61-\\x77\\x79-\\x7a]a"},  // stay members
      {"\\Wx\\D", kPlain, "[^\\w\\n]x[^\\d\\n]"},
      {"[^a-z0-9_/.?=&,:-]x", kPlain, std::nullopt},  // no plain byte is left
      {"[^A-Z0-9/.?=&,:-]x", kPlain, "\\x5fx"},       // only "_" is left
      {"[^a-z0-9/.?=&,:_-]x", kCommon,
       "[\\x20-\\x21\\x23\\x25\\x2a-\\x2b\\x40\\x5b\\x5d-\\x5e\\x7c\\x7e\\x80-\\xff]x"},
      {"\\bor\\b\\s*\\d", kPlain, "\\bor\\b\\d"},
      {"(?i)'", kPlain, "(?i)'"},  // not read: kept as it is
      {"[[:alpha:]]x", kPlain, "[[:alpha:]]x"},
      {"\\Aab\\z|x\\Z", kPlain, "^ab$|x$"},  // the text's ends: a line end ends each joined text
      {"a{", kPlain, "a{"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ForAlphabet(c.expression, c.alphabet), c.expected)
        << c.expression << " for " << static_cast<int>(c.alphabet);
}

TEST(RuleAlphabet, TopLevelAlternatives) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(TopLevelAlternatives("a|b(c|d)|[|]e|\\|f"), (Parts{"a", "b(c|d)", "[|]e", "\\|f"}));
  EXPECT_EQ(TopLevelAlternatives("[]|]x|y"), (Parts{"[]|]x", "y"}));
  EXPECT_EQ(TopLevelAlternatives("abc"), (Parts{"abc"}));
  EXPECT_EQ(TopLevelAlternatives("a|"), (Parts{"a|"}));      // an empty alternative: kept whole
  EXPECT_EQ(TopLevelAlternatives("(a|b"), (Parts{"(a|b"}));  // unreadable: kept whole
  EXPECT_EQ(TopLevelAlternatives("a)|b"), (Parts{"a)|b"}));
}

// The shipped rules give the same answer on requests of a narrow alphabet
// whether only the rules for it run or all of them: on the bench corpora's
// requests, and on the attack requests with every byte outside the alphabet
// taken out (near misses that stay inside it).
TEST(RuleAlphabet, ShippedRulesAnswerNarrowRequestsAsAllRulesWould) {
  LineList ruleLines;
  ruleLines.LoadFromFile(std::string(TERVANE_SOURCE_DIR) + "/data/signatures/patterns/expressions.txt");
  const ExpressionRules rules(ParseExpressionRules(ruleLines));
  RequestNormaliser normaliser;
  for (TextAlphabet alphabet : {TextAlphabet::kPlain, TextAlphabet::kCommon}) {
    size_t inside = 0;
    for (const char* corpus : {"benign.txt", "attack.txt"}) {
      LineList lines;
      lines.LoadFromFile(std::string(TERVANE_SOURCE_DIR) + "/bench/corpus/" + corpus);
      for (const std::string& line : lines.Lines()) {
        const std::string request = line.substr(line.find('\t') + 1);
        const std::string decoded(normaliser.Normalise(request));
        std::string stripped;
        for (char c : decoded)
          if (AlphabetOf(std::string_view(&c, 1)) <= alphabet) stripped += c;
        for (const std::string& text : {decoded, stripped}) {
          if (AlphabetOf(text) != alphabet) continue;
          ++inside;
          ASSERT_EQ(rules.Match(text), rules.MatchEveryRule(text)) << text;
        }
      }
    }
    EXPECT_GT(inside, 2000u);
  }
}

// Matched as one batch, the corpora's requests of the narrow alphabets get
// the rules that match them one at a time (and the near misses of the
// attacks too: a match cannot run from one text into the next).
TEST(RuleAlphabet, ShippedRulesAnswerABatchAsTextByText) {
  LineList ruleLines;
  ruleLines.LoadFromFile(std::string(TERVANE_SOURCE_DIR) + "/data/signatures/patterns/expressions.txt");
  const ExpressionRules rules(ParseExpressionRules(ruleLines));
  RequestNormaliser normaliser;
  std::vector<std::string> texts;
  for (const char* corpus : {"benign.txt", "attack.txt"}) {
    LineList lines;
    lines.LoadFromFile(std::string(TERVANE_SOURCE_DIR) + "/bench/corpus/" + corpus);
    for (const std::string& line : lines.Lines()) {
      const std::string decoded(normaliser.Normalise(line.substr(line.find('\t') + 1)));
      std::string narrow;
      for (char c : decoded)
        if (AlphabetOf(std::string_view(&c, 1)) != TextAlphabet::kAny) narrow += c;
      texts.push_back(narrow);
    }
  }
  ExpressionBatch batch;
  std::vector<ExpressionBatch::Ticket> tickets;
  for (const std::string& text : texts) tickets.push_back(batch.Add(AlphabetOf(text), text));
  rules.MatchBatch(batch);
  size_t fired = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(batch.Found(tickets[i]), rules.Match(texts[i])) << texts[i];
    fired += batch.Found(tickets[i]) != ExpressionRules::kNone;
  }
  EXPECT_GT(fired, 500u);
}

}  // namespace
}  // namespace tervane
