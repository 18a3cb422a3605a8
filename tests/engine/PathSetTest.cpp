#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "engine/PathSet.h"

namespace tervane {
namespace {

// The hash of a text is that of its 8-byte words and its last bytes copied
// into a zeroed word, whatever its length (the values name the rule-cache
// files, so they stay as they were).
TEST(PathSet, HashOfEveryLength) {
  auto reference = [](std::string_view text) {
    constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull, kOdd = 0xD6E8FEB86659FD93ull;
    auto mix = [](uint64_t a, uint64_t b) {
      const __uint128_t product = static_cast<__uint128_t>(a) * b;
      return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
    };
    const char* p = text.data();
    size_t n = text.size();
    uint64_t h = kSeed ^ (n * kOdd);
    for (uint64_t word; n >= 8; p += 8, n -= 8) h = mix(h ^ (std::memcpy(&word, p, 8), word), kOdd);
    uint64_t tail = 0;
    if (n) std::memcpy(&tail, p, n);
    return mix(h ^ tail, kSeed) ^ (h >> 29);
  };
  std::string bytes;
  for (int i = 0; i < 80; ++i) bytes += static_cast<char>(i * 37 + 11);
  for (size_t size = 0; size <= 70; ++size) {
    const std::string text = bytes.substr(3, size);  // a copy of its own: nothing to read around it
    EXPECT_EQ(PathSet::Hash(text), reference(text)) << size;
  }
  EXPECT_EQ(PathSet::Hash(std::string_view()), reference(std::string_view()));
}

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
