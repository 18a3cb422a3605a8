#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "engine/HugePages.h"

namespace tervane {
namespace {

TEST(HugePageAllocator, LargeTablesStartOnAHugePageAndKeepTheirValues) {
  using Table = std::vector<uint32_t, HugePageAllocator<uint32_t>>;
  for (size_t n : {size_t(16), size_t(300000), size_t(1) << 20, (size_t(3) << 20) + 7}) {
    Table table(n);  // value-initialised, whichever way it was allocated
    EXPECT_EQ(std::count(table.begin(), table.end(), 0u), static_cast<ptrdiff_t>(n)) << n;
    if (n * sizeof(uint32_t) >= (size_t(1) << 20))
      EXPECT_EQ(reinterpret_cast<uintptr_t>(table.data()) % (size_t(2) << 20), 0u) << n;
    std::iota(table.begin(), table.end(), 1u);
    table.resize(n * 2 + 1);  // moved to a larger table, the old one given back
    EXPECT_EQ(table[n - 1], n) << n;
    EXPECT_EQ(table.back(), 0u) << n;
    Table copy = table;
    table = Table();
    EXPECT_EQ(copy[n / 2], n / 2 + 1) << n;
  }
}

}  // namespace
}  // namespace tervane
