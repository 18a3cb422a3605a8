// tervane-scan's analysis options end to end: several logs and rotated sets,
// the filters, the allow-lists, --summary, --csv and --html.
#include <gtest/gtest.h>
#include <zlib.h>

#include "support/LogLines.h"
#include "support/Process.h"
#include "support/ProgramFolder.h"

namespace tervane {
namespace {

using test::Clf;
using test::ReadFile;
using test::RunProgram;

// Runs the scanner on a small rotated set of logs and checks what its filters, allow-lists and
// report outputs make of the same alerts. RotatedSet writes three files holding five requests,
// four of them attacks, and returns their folder, which the tests pass as the log argument. The
// expected counts rest on the addresses, statuses and dates in those lines, so a change there
// affects several tests at once.
class ScanReportTest : public ::testing::Test {
 protected:
  test::ProgramFolder program;
  std::vector<std::string> Args(std::initializer_list<std::string> extra) {
    std::vector<std::string> args{"--program-dir", program.Path(), "--no-resolve", "-q"};
    args.insert(args.end(), extra);
    return args;
  }
  // A rotated set in logs/: access.log.2.gz (oldest), access.log.1, access.log.
  std::string RotatedSet() {
    // The newest file holds one attack, answered with 404, and one harmless request. Dates rise
    // from the oldest file to this one, so reading order and time order agree.
    program.Write("logs/access.log", Clf("192.0.2.9", "/c/../x", "404", "[12/Oct/2026:10:00:00 +0000]") +
                                         "\n" + Clf("198.51.100.4", "/fine") + "\n");
    program.Write("logs/access.log.1",
                  Clf("10.0.0.1", "/b?union+select+1", "200", "[11/Oct/2026:10:00:00 +0000]") + "\n" +
                      Clf("10.0.0.1", "/healthz/../x", "200", "[11/Oct/2026:11:00:00 +0000]") + "\n");
    const std::string gz = program.File("logs/access.log.2.gz");
    gzFile out = gzopen(gz.c_str(), "wb");
    const std::string line = Clf("192.0.2.9", "/a/../etc", "302", "[10/Oct/2026:10:00:00 +0000]") + "\n";
    gzwrite(out, line.data(), static_cast<unsigned>(line.size()));
    // Must come before a scan, because closing writes the end of the compressed data.
    gzclose(out);
    return program.File("logs");
  }
};

TEST_F(ScanReportTest, ARotatedSetIsReadOldestFirstWithEachAlertsFile) {
  const std::string logs = RotatedSet();
  auto r = RunProgram("tervane-scan", Args({"--json", "--results", program.File("r.txt"), "--sources",
                                            program.File("s.txt"), logs}));
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<std::string> files;
  // Collects the log path of each JSON line. The searched key is 8 characters long, so the value
  // starts at at + 8 and runs to the next quote.
  for (size_t at = r.out.find("\"log\": \""); at != std::string::npos; at = r.out.find("\"log\": \"", at + 1))
    files.push_back(r.out.substr(at + 8, r.out.find('"', at + 8) - at - 8));
  // access.log.1 appears twice because it holds two alerts; the harmless request adds no entry.
  EXPECT_EQ(files, (std::vector<std::string>{logs + "/access.log.2.gz", logs + "/access.log.1",
                                             logs + "/access.log.1", logs + "/access.log"}));
  // The results file and the sources list gather every log.
  const std::string results = ReadFile(program.File("r.txt"));
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 4);
  EXPECT_LT(results.find("/a/../etc"), results.find("/c/../x"));
  EXPECT_EQ(ReadFile(program.File("s.txt")), "10.0.0.1\r\n192.0.2.9\r\n");

  // A log that cannot be read is named; the others are still scanned.
  auto missing = RunProgram("tervane-scan", Args({program.File("nope.log"), logs + "/access.log"}));
  // The unreadable log decides the status: 2 is returned although the other log gave an alert,
  // which alone would mean 1.
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(program.File("nope.log") + ": "), std::string::npos) << missing.err;
  EXPECT_NE(missing.out.find("/c/../x"), std::string::npos);
}

TEST_F(ScanReportTest, FiltersChooseTheReportedAlerts) {
  const std::string logs = RotatedSet();
  struct Case {
    std::initializer_list<std::string> filter;
    size_t lines;
    int status;
  } cases[] = {
      {{"--status", "2xx,3xx"}, 3, 1},
      {{"--status", "404"}, 1, 1},
      {{"--source", "10.0.0.0/8"}, 2, 1},
      {{"--source", "192.0.2.9", "--since", "2026-10-11"}, 1, 1},
      {{"--until", "2026-10-11"}, 3, 1},  // a date alone covers its day
      {{"--description", "sql_injection_attempt"}, 1, 1},
      {{"--status", "5xx"}, 0, 0},  // nothing reported: status 0
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = Args(c.filter);
    args.push_back(logs);
    auto r = RunProgram("tervane-scan", args);
    EXPECT_EQ(r.status, c.status) << *c.filter.begin() << r.err;
    // Without --json or --summary each alert is one line, so counting line ends counts alerts.
    EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), c.lines) << r.out;
  }
  auto bad = RunProgram("tervane-scan", Args({"--status", "2xy", logs}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--status: '2xy' is not a status class or code"), std::string::npos) << bad.err;
}

TEST_F(ScanReportTest, AllowListsHideAlertsAndCountThem) {
  const std::string logs = RotatedSet();
  // Ignore.cfg in the program folder applies without being named on the command line, and the file
  // given with --ignore adds to it.
  program.Write("Ignore.cfg", "# our health check\npath /healthz\n");
  const std::string mine =
      program.Write("mine.cfg", "source 192.0.2.0/24 description Directory_Traversal_Attempt\n");
  // Leaves out -q, which Args would add, since the count of suppressed alerts is looked for on
  // standard error.
  auto r =
      RunProgram("tervane-scan", {"--program-dir", program.Path(), "--no-resolve", "--ignore", mine, logs});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;  // only the SQL one
  EXPECT_NE(r.err.find("3 alert(s) suppressed by the allow-list"), std::string::npos) << r.err;

  program.Write("Ignore.cfg", "path /healthz\nsource 300.1.1.1\n");
  auto bad = RunProgram("tervane-scan", Args({logs}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("Ignore.cfg:2: '300.1.1.1' is not an address or address block"), std::string::npos);
  EXPECT_EQ(bad.out, "");
}

TEST_F(ScanReportTest, SummaryCsvAndHtml) {
  const std::string logs = RotatedSet();
  auto r =
      RunProgram("tervane-scan",
                 Args({"--summary", "--csv", program.File("a.csv"), "--html", program.File("a.html"), logs}));
  EXPECT_EQ(r.status, 1) << r.err;
  // The four alerts are three traversals and one SQL injection. Three were answered with 302, 200
  // and 200, and the 404 is left out of that count.
  for (const char* part :
       {"Alerts: 4\n", "First seen: [10/Oct/2026:10:00:00 +0000]", "Last seen:  [12/Oct/2026:10:00:00 +0000]",
        "  3  Directory_Traversal_Attempt", "Top sources:\n  2  10.0.0.1\n  2  192.0.2.9",
        "Answered with 2xx or 3xx (the attack may have worked): 3"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_EQ(r.out.find(" - 404 Not Found\n"), std::string::npos);  // no result lines with --summary
  const std::string csv = ReadFile(program.File("a.csv"));
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "date_time,ip,request,description,status_code,status,file,time_utc");
  // One header line and four alerts make five line ends.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
  // A 302 leaves the status text column empty, hence the two commas. The last column holds the
  // time in UTC without an offset.
  EXPECT_NE(csv.find(",302,," + logs + "/access.log.2.gz,2026-10-10 10:00:00\r\n"), std::string::npos) << csv;
  const std::string html = ReadFile(program.File("a.html"));
  EXPECT_NE(html.find("\"rows\":{\"n\":4"), std::string::npos);
  EXPECT_NE(html.find("data-report-ready"), std::string::npos);

  // An output that cannot be written is refused before any log is read.
  auto bad = RunProgram("tervane-scan", Args({"--csv", program.File("none/a.csv"), logs}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--csv " + program.File("none/a.csv") + ": no folder"), std::string::npos)
      << bad.err;
  EXPECT_EQ(bad.out, "");
  // The command line names just the folder, so the output has to be compared with the logs found
  // in it, not only with the arguments.
  auto self = RunProgram("tervane-scan", Args({"--html", logs + "/access.log.1", logs}));
  EXPECT_EQ(self.status, 2);
  EXPECT_NE(self.err.find("is the log itself"), std::string::npos) << self.err;
}

}  // namespace
}  // namespace tervane
