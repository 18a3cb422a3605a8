#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/SourceRegistry.h"
#include "support/FakeScan.h"

namespace tervane {
namespace {

using FakeResolver = test::TableResolver;

TEST(SourceRegistry, RegistersEachAddressOnceInTextOrder) {
  FakeResolver resolver;
  resolver.names["9.1.1.1"] = "nine.example";
  SourceRegistry registry;
  EXPECT_EQ(registry.Register("9.1.1.1", resolver), 0);
  EXPECT_EQ(registry.Register("10.0.0.5", resolver), 0);  // sorts ahead of 9...
  EXPECT_EQ(registry.Register("9.1.1.1", resolver), -1);
  EXPECT_EQ(registry.Register("2001:DB8::1", resolver), 1);
  EXPECT_EQ(registry.Register("2001:db8::1", resolver), -1);  // letter case is ignored
  EXPECT_EQ(registry.Register("a=b", resolver), 3);
  EXPECT_EQ(registry.Register("a=b", resolver), -1);  // "=" in an address doesn't defeat the seen check
  EXPECT_EQ(registry.Register("", resolver), 0);
  EXPECT_EQ(registry.Register("", resolver), -1);
  EXPECT_EQ(resolver.asked, (std::vector<std::string>{"9.1.1.1", "10.0.0.5", "2001:DB8::1", "a=b", ""}));
  EXPECT_EQ(registry.ToBytes(), "\r\n10.0.0.5\r\n2001:DB8::1\r\n9.1.1.1 - nine.example\r\na=b\r\n");
  EXPECT_EQ(registry.CountLabel(), "5 IP address(es)");
  registry.Clear();
  EXPECT_EQ(registry.Count(), 0u);
  EXPECT_EQ(registry.CountLabel(), "0 IP address(es)");
  EXPECT_FALSE(registry.IsRegistered("9.1.1.1"));
}

TEST(SourceRegistry, DuplicateEntriesAreKept) {
  SourceRegistry registry;
  registry.AddEntry("b");
  registry.AddEntry("A");
  registry.AddEntry("a");
  EXPECT_EQ(registry.Count(), 3u);
  EXPECT_EQ(registry.Entry(2), "b");
}

// Names that arrive late, in any order, must leave the list exactly as the
// synchronous resolver makes it, and the moves reported must keep a mirror
// of the list (what a window shows) the same.
TEST(SourceRegistry, LateAnswersEndAsImmediateOnes) {
  FakeResolver resolver;
  // Names that move their entry past others, entries whose keys tie (hyphens
  // and letter case count little in the collation), no name, repeated spellings.
  const std::vector<std::pair<std::string, std::string>> table = {
      {"9.1.1.1", "nine.example"},
      {"10.0.0.5", ""},
      {"9.1.1.10", "a.example"},
      {"a-b", "z.example"},
      {"ab", ""},
      {"AB", "ignored.example"},
      {"a-b-", "x"},
      {"2001:DB8::1", "v6.example"},
      {"", ""},
      {"10.0.0.50", "b"},
      {"9.1.1.1 -", "tie"},
      {"1.1.1.1", "1.1.1.1 - 1.1.1.1"},
  };
  for (const auto& [address, name] : table) resolver.names[address] = name;
  SourceRegistry immediate;
  for (const auto& entry : table) immediate.Register(entry.first, resolver);

  std::mt19937 random(14);
  for (int round = 0; round < 50; ++round) {
    SourceRegistry late;
    std::vector<std::string> mirror;
    for (const auto& entry : table) {
      long position = late.RegisterPending(entry.first);
      if (position >= 0) mirror.insert(mirror.begin() + position, entry.first);
    }
    std::vector<std::pair<std::string, std::string>> answers = table;
    std::shuffle(answers.begin(), answers.end(), random);
    for (const auto& [address, name] : answers) {
      if (auto move = late.SetHostName(address, name)) {
        std::string text = mirror[move->from];
        mirror.erase(mirror.begin() + move->from);
        mirror.insert(mirror.begin() + move->to, text);
      }
    }
    ASSERT_EQ(late.ToBytes(), immediate.ToBytes()) << "round " << round;
    for (size_t i = 0; i < late.Count(); ++i) ASSERT_EQ(late.Entry(i).substr(0, mirror[i].size()), mirror[i]);
  }
  // An answer for an address never registered changes nothing.
  SourceRegistry registry;
  EXPECT_FALSE(registry.SetHostName("10.0.0.1", "x"));
}

TEST(SystemResolver, TextsThatAreNoAddressFindNoName) {
  SystemResolver resolver;
  for (const char* text : {"", "www.example.com", "1.2.3", "999.1.1.1", "-"})
    EXPECT_EQ(resolver.ResolveHostName(text), "") << text;
}

}  // namespace
}  // namespace tervane
