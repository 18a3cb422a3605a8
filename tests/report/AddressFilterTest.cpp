/*
 * Checks how address ranges are parsed and matched, and how an AlertFilter picks row numbers out
 * of an alert table. The filter tests start from an empty filter, fill it through the list parsers
 * or its fields, and run it through Select, which keeps one shared fixture table. The expected
 * lists are row numbers of test::SmallAlertTable, so reordering or changing its rows breaks them.
 */
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "engine/Text.h"
#include "report/AddressRange.h"
#include "report/AlertFilter.h"

namespace tervane::report {
namespace {

TEST(AddressRangeTest, BlocksHoldTheirAddressesOnly) {
  struct Case {
    const char* range;
    const char* address;
    bool inside;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7", true},
      {"192.0.2.7", "192.0.2.70", false},
      {"192.0.2.0/24", "192.0.2.255", true},
      {"192.0.2.0/24", "192.0.3.0", false},
      {"10.1.2.3/8", "10.200.0.1", true},  // bits past the prefix do not count
      {"0.0.0.0/0", "203.0.113.9", true},
      {"0.0.0.0/0", "2001:db8::1", false},  // an IPv4 block holds no IPv6 address
      {"::/0", "192.0.2.7", false},         // nor the reverse, outside the mapped prefix
      {"::/0", "2001:db8::1", true},
      {"::ffff:192.0.2.0/120", "192.0.2.44", true},
      {"2001:db8::/32", "2001:DB8:ffff::1", true},
      {"2001:db8::/33", "2001:db8:8000::1", false},
      {"2001:db8::5", "2001:0db8:0:0:0:0:0:5", true},
      {"192.0.2.0/25", "192.0.2.128", false},
      {"192.0.2.0/24", "not-an-address", false},
      {"192.0.2.0/24", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddressRange::Parse(c.range).Contains(c.address), c.inside) << c.range << " " << c.address;
}

TEST(AddressRangeTest, RejectsWhatIsNoAddressOrBlock) {
  for (const char* text : {"", "192.0.2", "192.0.2.256", "192.0.2.0/33", "2001:db8::/129", "192.0.2.0/", "/8",
                           "192.0.2.0/a", "[::1]", "example.org", "192.0.2.0/024x"}) {
    // Both entry points must refuse the same texts: TryParse through its result, Parse by
    // throwing.
    EXPECT_FALSE(AddressRange::TryParse(text)) << text;
    EXPECT_THROW(AddressRange::Parse(text), Error) << text;
  }
}

std::vector<uint32_t> Select(const AlertFilter& filter) {
  static const AlertTable table = test::SmallAlertTable();
  return SelectRows(table, filter, 1);
}

TEST(AlertFilterTest, EachConditionAndTheirCombination) {
  using Rows = std::vector<uint32_t>;
  EXPECT_EQ(Select({}), (Rows{0, 1, 2, 3, 4, 5, 6, 7}));

  AlertFilter status;
  ParseStatusList("2xx,5XX", status);
  // Rows 1 and 5 carry 200 and 201, row 3 carries 500. The x may be in either case.
  EXPECT_EQ(Select(status), (Rows{1, 3, 5}));
  AlertFilter codes;
  ParseStatusList("404, 3xx", codes);
  EXPECT_EQ(Select(codes), (Rows{0, 2}));

  AlertFilter description;
  ParseDescriptionList("vulnerability_scanning,SQL_Injection", description);
  EXPECT_EQ(Select(description), (Rows{1, 3, 4, 5, 6}));

  AlertFilter sources;
  ParseSourceList("192.0.2.6/31, 2001:db8::/48", sources);
  EXPECT_EQ(Select(sources), (Rows{0, 1, 3, 7}));

  AlertFilter window;  // the untimed row 6 drops out once a bound is set
  window.since = ParseSince("2026-10-10T21:05:00Z");
  window.until = ParseUntil("10/Oct/2026:16:10:00 -0700");
  // Both bounds are inclusive: row 1 lies exactly on since, and row 3 exactly on until (23:10
  // UTC).
  EXPECT_EQ(Select(window), (Rows{1, 2, 3}));
  AlertFilter wholeDay;
  // A date without a clock as until takes in that whole UTC day.
  wholeDay.until = ParseUntil("2026-10-10");
  EXPECT_EQ(Select(wholeDay), (Rows{0, 1, 2, 3, 4}));  // 16:20 -0700 is 23:20 UTC

  AlertFilter text;
  text.text = "ADMIN/";
  EXPECT_EQ(Select(text), (Rows{1, 3, 5}));
  text.text = "forbidden";  // status text
  EXPECT_EQ(Select(text), (Rows{4}));

  // Conditions combine with AND: the descriptions give 1, 3, 4, 5, 6, the 2xx codes leave 1 and 5,
  // both pass the source block, and "login" leaves 1.
  AlertFilter all = description;
  ParseStatusList("2xx", all);
  ParseSourceList("192.0.2.0/24", all);
  all.text = "login";
  EXPECT_EQ(Select(all), (Rows{1}));
}

TEST(AlertFilterTest, ManyRowsOverThreadsKeepTheirOrder) {
  AlertTable table;
  for (int i = 0; i < 200000; ++i)
    table.Add({"2026-10-10 00:00:00", i % 3 ? "192.0.2.1" : "198.51.100.1", "\"GET /x HTTP/1.1\"", "D", "",
               "200", "f"});
  AlertFilter filter;
  ParseSourceList("198.51.100.0/24", filter);
  std::vector<uint32_t> rows = SelectRows(table, filter, 4);
  // Rows 0, 3, 6 up to 199998 have the wanted source: 199998 / 3 + 1 = 66667.
  ASSERT_EQ(rows.size(), 66667u);
  for (size_t k = 0; k < rows.size(); ++k) ASSERT_EQ(rows[k], 3 * k);
}

TEST(AlertFilterTest, BadValuesAreClearErrors) {
  AlertFilter f;
  for (const char* status : {"2x", "6xx", "2xy", "20", "abc", ",", ""})
    EXPECT_THROW(ParseStatusList(status, f), Error) << status;
  // One bad entry fails the whole list, even after a good one.
  EXPECT_THROW(ParseSourceList("192.0.2.0/24,nope", f), Error);
  EXPECT_THROW(ParseSourceList(" , ", f), Error);
  try {
    ParseSince("last tuesday");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(
        e.what(),
        "'last tuesday' is not a date and time (e.g. 2026-10-10 13:55:36 or 10/Oct/2026:13:55:36 -0700)");
  }
}

TEST(AlertFilterTest, CaseInsensitiveSearch) {
  EXPECT_TRUE(ContainsIgnoringCase("GET /Admin/Login", "admin/l"));
  // The match starts at index 1, inside a failed partial match, so a search must not skip past it.
  EXPECT_TRUE(ContainsIgnoringCase("aaab", "aab"));
  EXPECT_TRUE(ContainsIgnoringCase("x", ""));
  EXPECT_FALSE(ContainsIgnoringCase("adm", "admin"));
  EXPECT_FALSE(ContainsIgnoringCase("\xC4", "\xE4"));  // only ASCII letters fold
}

}  // namespace
}  // namespace tervane::report
