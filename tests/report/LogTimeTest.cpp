/*
 * Checks the conversion between log time texts and Instant, a count of seconds from 1970-01-01
 * UTC. One known moment, kBase, is written in many forms that must all parse to the same number,
 * and the formatting functions are then checked against it and by reading their output back.
 */
#include <gtest/gtest.h>

#include "report/LogTime.h"

namespace tervane::report {
namespace {

// 2026-10-10 20:55:36 UTC
constexpr Instant kBase = 1791665736;

TEST(LogTimeTest, ReadsTheCommonLogAndIsoForms) {
  struct Case {
    const char* text;
    // Offsets are subtracted to reach UTC (13:55:36 -0700 becomes 20:55:36), a text without a zone
    // counts as UTC, and a fraction of a second is dropped. Unreadable text gives nullopt, so 0
    // remains a valid time.
    std::optional<Instant> expected;
  } cases[] = {
      {"[10/Oct/2026:13:55:36 -0700]", kBase},
      {"10/oct/2026:13:55:36 -0700", kBase},
      {"[10/Oct/2026:20:55:36 +0000]", kBase},
      {"10/Oct/2026:22:55:36 +02:00", kBase},
      {"10/Oct/2026:20:55:36", kBase},
      {"2026-10-10T20:55:36Z", kBase},
      {"2026-10-10 20:55:36", kBase},
      {"2026-10-10T22:55:36+02:00", kBase},
      {"2026-10-10 13:55:36 -0700", kBase},
      {"2026-10-10T20:55:36.999Z", kBase},
      {"2026-10-10 20:55", kBase - 36},
      {"2026-10-10", kBase - 20 * 3600 - 55 * 60 - 36},
      {"10/Oct/2026", kBase - 20 * 3600 - 55 * 60 - 36},
      {"2024-02-29 00:00:00", 1709164800},
      {"1970-01-01", 0},
      // Not times: other text, impossible dates and clocks, trailing junk.
      {"", std::nullopt},
      {"-", std::nullopt},
      {"2026-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-10-10 24:00:00", std::nullopt},
      {"2026-10-10 20:55:36 junk", std::nullopt},
      {"10/Foo/2026:13:55:36 -0700", std::nullopt},
      {"10/Oct/2026:13:55:36 -07x0", std::nullopt},
      {"2026/10/10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLogTime(c.text), c.expected) << c.text;
}

TEST(LogTimeTest, FormatsUtcAndBuckets) {
  EXPECT_EQ(FormatUtc(kBase), "2026-10-10 20:55:36");
  EXPECT_EQ(FormatUtc(0), "1970-01-01 00:00:00");
  // Times before 1970 must round down to the earlier day, not towards zero.
  EXPECT_EQ(FormatUtc(-1), "1969-12-31 23:59:59");
  // The flag chooses the bucket label: false gives the hour, true the day.
  EXPECT_EQ(FormatBucket(kBase - 36 - 55 * 60, false), "2026-10-10 20:00");
  EXPECT_EQ(FormatBucket(kBase, true), "2026-10-10");
  for (Instant t : {Instant{0}, kBase, Instant{951782400}, Instant{4102444799}})
    EXPECT_EQ(ParseLogTime(FormatUtc(t)), t) << t;
}

TEST(LogTimeTest, DateOnlyForms) {
  EXPECT_TRUE(IsDateOnly("2026-10-10"));
  EXPECT_TRUE(IsDateOnly("10/Oct/2026"));
  // A midnight clock that is written out still counts as a time.
  EXPECT_FALSE(IsDateOnly("2026-10-10 00:00"));
  EXPECT_FALSE(IsDateOnly("2026-10-10T00:00:00Z"));
  EXPECT_FALSE(IsDateOnly("yesterday"));
}

}  // namespace
}  // namespace tervane::report
