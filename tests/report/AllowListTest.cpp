/*
 * Checks the allow-list: rules parsed from text hide the alerts they match, and rule lines can be
 * appended to a file and loaded again. Kept runs a list over the rows of the shared fixture table
 * and returns what is left, so the expected values are fixture row numbers.
 */
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "engine/Text.h"
#include "report/AlertFilter.h"
#include "report/AllowList.h"
#include "support/TempDir.h"

namespace tervane::report {
namespace {

std::vector<uint32_t> Kept(const AllowList& list, size_t* removed = nullptr) {
  static const AlertTable table = test::SmallAlertTable();
  std::vector<uint32_t> rows = SelectRows(table, {});
  // Apply edits rows in place and returns how many it took out.
  size_t n = list.Apply(table, rows);
  if (removed) *removed = n;
  return rows;
}

TEST(AllowListTest, RulesHideWhatMatchesAllTheirConditions) {
  AllowList list = AllowList::Parse(
      "# our own health check and scanner\r\n"
      "\n"
      "path /healthz\n"
      "   source 2001:db8::/32   description VULNERABILITY_SCANNING  \n"
      "source 192.0.2.0/24 path /admin/ description SQL_Injection\n"
      "description Buffer_Overflow_Attempt source 198.51.100.0/24\n",
      "Ignore.cfg");
  // The comment line, the blank line and the CRLF ending yield no rule; padding and the order of
  // the conditions do not matter.
  EXPECT_EQ(list.RuleCount(), 4u);
  size_t removed = 0;
  // 6: /healthz; 3, 4: the IPv6 scanner; 1, 5: admin SQL from 192.0.2.x. Row 7's
  // description matches the last rule but its source does not.
  EXPECT_EQ(Kept(list, &removed), (std::vector<uint32_t>{0, 2, 7}));
  EXPECT_EQ(removed, 5u);
  EXPECT_EQ(Kept(AllowList()), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Blank lines count towards the reported line number, and a last line without a line end is still
// checked.
TEST(AllowListTest, ABadLineNamesFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"path /a\nsource 10.0.0.0/33\n", "site.cfg:2: '10.0.0.0/33' is not an address or address block"},
      {"\n\nhost example.org\n", "site.cfg:3: unknown condition 'host' (source, path or description)"},
      {"source\n", "site.cfg:1: 'source' needs a value"},
      {"path /a path /b\n", "site.cfg:1: 'path' given twice"},
      {"description A description B", "site.cfg:1: 'description' given twice"},
  };
  for (const Case& c : cases) {
    try {
      AllowList::Parse(c.text, "site.cfg");
      ADD_FAILURE() << c.text;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(AllowListTest, RuleLinesAreWrittenAndReadBack) {
  test::TempDir dir;
  const std::string path = dir.File("Ignore.cfg");
  AppendAllowRule(path, AllowRuleLine("192.0.2.7", "/admin/login.php", "SQL_Injection"));
  AppendAllowRule(path, AllowRuleLine("", "/healthz", ""));
  std::string bytes = test::ReadFile(path);
  EXPECT_NE(bytes.find("# Tervane allow-list"), std::string::npos);
  EXPECT_NE(bytes.find("\nsource 192.0.2.7 path /admin/login.php description SQL_Injection\npath /healthz\n"),
            std::string::npos);
  // The first rule hides row 1, whose request has a query after the path; the second hides row 6.
  EXPECT_EQ(Kept(AllowList::Load(path)), (std::vector<uint32_t>{0, 2, 3, 4, 5, 7}));

  EXPECT_EQ(AllowRuleLine("", "", ""), "");
  // Spaces separate the parts of a rule, so a path holding one cannot be written as a single
  // value.
  EXPECT_THROW(AllowRuleLine("", "/a b", ""), Error);
  EXPECT_THROW(AllowList::Load(dir.File("missing.cfg")), Error);
}

}  // namespace
}  // namespace tervane::report
