/*
 * Checks the two outputs made from selected rows: the summary with its text form, and the CSV
 * file. The summary tests pass a table and row numbers to Summarize and compare counts, ordering
 * and time buckets. The CSV tests go from a single field to a record to a whole file, ending with
 * the replacement of an existing file, which must keep the old contents until the new ones are
 * committed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "ReportFixture.h"
#include "engine/Text.h"
#include "report/AlertFilter.h"
#include "report/CsvExport.h"
#include "report/ReplacingFile.h"
#include "report/Summary.h"
#include "support/TempDir.h"

namespace tervane::report {
namespace {

TEST(SummaryTest, CountsTopListsSpanAndAnsweredAlerts) {
  const AlertTable table = test::SmallAlertTable();
  // The 2 caps the sources and paths but not the descriptions, of which all five are expected. The
  // callback gives a host name for an address; an empty string means there is none to show.
  Summary s = Summarize(table, SelectRows(table, {}), 2, [](std::string_view address) {
    return address == "192.0.2.7" ? std::string("scanner.example.net") : std::string();
  });
  EXPECT_EQ(s.total, 8u);
  ASSERT_EQ(s.descriptions.size(), 5u);
  EXPECT_EQ(s.descriptions[0].name, "Vulnerability_Scanning");
  EXPECT_EQ(s.descriptions[0].count, 3u);
  EXPECT_EQ(s.descriptions[1].name, "SQL_Injection");            // 2, before the ones with 1
  EXPECT_EQ(s.descriptions[2].name, "Buffer_Overflow_Attempt");  // ties by name
  // Index 0 counts alerts without a status class (row 6, with code \"-\"); indexes 1 to 5 are 1xx
  // to 5xx.
  const uint64_t classes[6] = {1, 1, 2, 1, 2, 1};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(s.statusClasses[c], classes[c]) << c;
  ASSERT_EQ(s.sources.size(), 2u);
  EXPECT_EQ(s.sources[0].name, "192.0.2.7 (scanner.example.net)");
  EXPECT_EQ(s.sources[0].count, 3u);
  ASSERT_EQ(s.paths.size(), 2u);
  // A comma sorts before the l of login. The query is cut off, so row 1 counts as
  // /admin/login.php.
  EXPECT_EQ(s.paths[0].name, "/admin/,\"quoted\"");  // all once: by name
  EXPECT_EQ(s.paths[1].name, "/admin/login.php");
  EXPECT_EQ(s.answered, (std::vector<uint32_t>{1, 2, 5}));
  EXPECT_EQ(s.firstRow, 0);
  EXPECT_EQ(s.lastRow, 7);
  EXPECT_EQ(s.untimed, 1u);
  // 20:00 UTC on the 10th to 09:00 UTC on the 11th: 14 hourly buckets.
  EXPECT_EQ(s.bucketSeconds, 3600);
  ASSERT_EQ(s.timeline.size(), 14u);
  EXPECT_EQ(FormatBucket(s.timeline[0].start, false), "2026-10-10 20:00");
  // perDescription uses the indexes of s.descriptions: 1 is SQL_Injection and 3 is
  // Cross_Site_Scripting_Attack, the second of the ties in name order.
  EXPECT_EQ(s.timeline[1].perDescription[1] + s.timeline[1].perDescription[3],
            2u);                                   // 21:05 SQL, 21:59:59 XSS
  EXPECT_EQ(s.timeline[3].perDescription[0], 2u);  // 23:10 and 23:20 scans

  // Here the 2 limits the listed answered alerts: three exist, so the text ends with one more.
  std::string text = SummaryText(s, table, 2);
  for (const char* part :
       {"Alerts: 8\n", "First seen: [10/Oct/2026:13:55:36 -0700] (2026-10-10 20:55:36 UTC)",
        "Without a readable time: 1", "By status class:\n  1  1xx\n  2  2xx",
        "Top sources:\n  3  192.0.2.7 (scanner.example.net)",
        "Top targeted paths:", "Answered with 2xx or 3xx (the attack may have worked): 3\n",
        "  [10/Oct/2026:14:05:00 -0700] - 192.0.2.7 - \"GET /admin/login.php?id=1'-- HTTP/1.1\" - "
        "SQL_Injection - 200 OK - access.log.1\n",
        "... and 1 more"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(SummaryTest, LongSpansUseDayBuckets) {
  AlertTable table;
  table.Add({"2026-01-01 10:00:00", "a", "", "D", "", "200", "f"});
  table.Add({"2026-06-30 23:00:00", "a", "", "E", "", "200", "f"});
  Summary s = Summarize(table, SelectRows(table, {}));
  EXPECT_EQ(s.bucketSeconds, 86400);
  // 1 January to 30 June 2026, both days included: 31 + 28 + 31 + 30 + 31 + 30 = 181.
  EXPECT_EQ(s.timeline.size(), 181u);
  // The last day saw only E, yet its bucket has a slot for D too.
  EXPECT_EQ(s.timeline.back().perDescription.size(), 2u);
  Summary none = Summarize(table, {});
  EXPECT_EQ(none.total, 0u);
  EXPECT_TRUE(none.timeline.empty());
  // Row 0 is a valid first row, so -1 stands for none.
  EXPECT_EQ(none.firstRow, -1);
}

TEST(CsvTest, QuotesWhatNeedsQuotingAndEndsRecordsWithCrLf) {
  std::string field;
  for (auto [in, out] :
       std::initializer_list<std::pair<const char*, const char*>>{{"plain", "plain"},
                                                                  {"a,b", "\"a,b\""},
                                                                  {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                                                  {"two\nlines", "\"two\nlines\""},
                                                                  {"cr\r", "\"cr\r\""},
                                                                  {"", ""},
                                                                  {"\xE9t\xE9", "\xE9t\xE9"}}) {
    // AppendCsvField adds to the string, so the previous case must be cleared first.
    field.clear();
    AppendCsvField(field, in);
    EXPECT_EQ(field, out) << in;
  }
  const AlertTable table = test::SmallAlertTable();
  std::string record;
  // The record ends with an extra column holding the time in UTC: 01:00 -0700 becomes 08:00. The
  // request's own quotes are doubled inside the added pair.
  AppendCsvRecord(record, table, 5);
  EXPECT_EQ(record,
            "[11/Oct/2026:01:00:00 -0700],192.0.2.8,\"\"\"GET /admin/,\"\"quoted\"\" "
            "HTTP/1.1\"\"\",SQL_Injection,201,"
            "201 Created,access.log,2026-10-11 08:00:00\r\n");
  record.clear();
  AppendCsvRecord(record, table, 6);
  // Row 6 has no status text and no readable time, so both columns are empty but their commas
  // stay.
  EXPECT_EQ(record, "-,10.1.2.3,\"\"\"GET /healthz HTTP/1.1\"\"\",Vulnerability_Scanning,-,,access.log,\r\n");
}

TEST(CsvTest, WritesTheFileWholeOrNotAtAll) {
  test::TempDir dir;
  const AlertTable table = test::SmallAlertTable();
  const std::string path = dir.Write("alerts.csv", "old contents");
  WriteCsv(path, table, {0, 7});
  std::string bytes = test::ReadFile(path);
  EXPECT_EQ(bytes.substr(0, CsvHeader().size()), CsvHeader());
  // One header line and two records.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  // A folder that takes no file: a clear error, and nothing left behind.
  EXPECT_THROW(WriteCsv(dir.File("missing/alerts.csv"), table, {0}), Error);
  {
    // Leaving the scope without Commit must discard the new data and keep the existing file.
    ReplacingFile unfinished(path);
    unfinished.Write("half");
  }  // dropped without Commit
  EXPECT_EQ(test::ReadFile(path), bytes);
  size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
  // Only alerts.csv may remain; a leftover temporary file would raise the count.
  EXPECT_EQ(files, 1u);
}

TEST(CsvTest, ReplacingKeepsTheModeOfTheFileItReplaces) {
  test::TempDir dir;
  const std::string path = dir.Write("r.csv", "x");
  // A mode of 0600 shows whether the replacement keeps a private file private instead of taking
  // the default mode for new files.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  WriteFileReplacing(path, "new");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(test::ReadFile(path), "new");
}

}  // namespace
}  // namespace tervane::report
