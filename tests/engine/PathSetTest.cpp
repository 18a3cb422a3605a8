#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/PathSet.h"

namespace tervane {
namespace {

TEST(PathSet, AnswersAsAnOrdinarySet) {
  std::mt19937 random(9);
  auto text = [&] {
    std::string s(random() % 20, ' ');
    for (char& c : s) c = "/aAb.%\0x"[random() % 8];
    return s;
  };
  PathSet set;
  std::set<std::string> reference;
  EXPECT_FALSE(set.Contains(""));
  for (int i = 0; i < 5000; ++i) {
    std::string s = text();
    set.Insert(s);
    reference.insert(s);
  }
  EXPECT_EQ(set.Size(), reference.size());
  for (int i = 0; i < 20000; ++i) {
    std::string s = text();
    ASSERT_EQ(set.Contains(s), reference.count(s) == 1) << s;
  }
  for (const std::string& s : reference) ASSERT_TRUE(set.Contains(s));
}

}  // namespace
}  // namespace tervane
