#include "engine/ScanSession.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/FieldToolkit.h"
#include "support/FakeScan.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::ListStore;
using test::RecordingHost;
using test::TableResolver;
using test::TempDir;

using test::Clf;

class ScanSessionTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingHost host;
  ListStore store;
  TableResolver resolver;
  ScanSession session{host, store, resolver};

  void SetUp() override {
    dir.Write("Defdoc.cfg", "index.html\nDefault.htm\n");
    session.state.ProgDir = dir.Path();
    store.patterns = LineList({"union+select SQL_Injection_Attempt", "../ Directory_Traversal_Attempt"});
    store.knownPaths = LineList({HexEncode("/cgi-bin/phf") + "=1"});
    store.statusTexts = LineList({"200=200 OK", "404=404 Not Found"});
    resolver.names["192.0.2.1"] = "one.example";
  }

  std::string Log(const std::string& bytes) { return dir.Write("access.log", bytes); }
  std::string Results() const { return session.state.ResultLines.ToBytes(); }
};

TEST_F(ScanSessionTest, CompletedScanRecordsEveryAlertInOrder) {
  std::string log =
      Log(Clf("192.0.2.1", "/a/../b") + "\n" + Clf("198.51.100.7", "/blog/index.html") + "\n" +
          Clf("198.51.100.7", "/cgi-bin/phf", "404") + "\n" + Clf("192.0.2.1", "/q?union+select+1", "999") +
          "\n" + Clf("192.0.2.1", "/fine") + "\n");
  session.Button1Click(log, true);
  EXPECT_EQ(Results(),
            "[10/Oct/2026:13:55:36 -0700] - 192.0.2.1 - \"GET /a/../b HTTP/1.1\" - Directory_Traversal_Attempt - 200 OK\r\n"
            "[10/Oct/2026:13:55:36 -0700] - 198.51.100.7 - \"GET /cgi-bin/phf HTTP/1.1\" - Vulnerability_Scanning - 404 "
            "Not Found\r\n"
            "[10/Oct/2026:13:55:36 -0700] - 192.0.2.1 - \"GET /q?union+select+1 HTTP/1.1\" - SQL_Injection_Attempt - \r\n");
  EXPECT_EQ(host.status[0].back(), "Attemped Attacks: 3");
  EXPECT_EQ(host.status[1].front(), "Compiling database...");
  EXPECT_EQ(host.status[1].back(), "Completed.");
  EXPECT_EQ(host.position, 5);
  EXPECT_EQ(host.maximum, 5);
  EXPECT_FALSE(host.scanning);
  EXPECT_TRUE(host.sourcesShown);
  EXPECT_EQ(host.sourcesLabel, "2 IP address(es)");
  EXPECT_EQ(session.state.Sources.ToBytes(), "192.0.2.1 - one.example\r\n198.51.100.7\r\n");
  EXPECT_EQ(host.pumps, 1 + 5);  // once before loading, once per line
}

TEST_F(ScanSessionTest, KnownPathsOnlyWhenTicked) {
  std::string log = Log(Clf("192.0.2.1", "/cgi-bin/phf") + "\n");
  session.Button1Click(log, false);
  EXPECT_EQ(store.knownLoads, 0);
  EXPECT_EQ(Results(), "");
  EXPECT_FALSE(host.sourcesShown);
}

TEST_F(ScanSessionTest, ReadingRules) {
  struct Case {
    std::string bytes;
    int64_t lines;
    size_t alerts;
  } cases[] = {
      {"", 0, 0},
      {Clf("192.0.2.1", "/<") + "\r\n" + Clf("192.0.2.1", "/<") + "\r\n", 2, 2},
      {Clf("192.0.2.1", "/<") + "\n" + Clf("192.0.2.1", "/<") + "\n", 2, 2},  // LF-only ends
      {"\r\n\r\n   " + Clf("192.0.2.1", "/<") + "\r\n\r\n", 1, 1},
      {Clf("192.0.2.1", "/<") + "\r\n\x1a" + Clf("192.0.2.1", "/<") + "\r\n", 1, 1},  // Ctrl-Z ends the log
  };
  for (const Case& c : cases) {
    std::string log = Log(c.bytes);
    host = RecordingHost();
    session.Button1Click(log, false);
    EXPECT_EQ(host.maximum, c.lines);
    EXPECT_EQ(session.state.ResultLines.Count(), c.alerts);
    EXPECT_EQ(host.status[1].back(), "Completed.");
  }
}

TEST_F(ScanSessionTest, NoFormatCheckUpToFiveLines) {
  std::string lines;
  for (int i = 0; i < 5; ++i) lines += "not-an-address - - [d t] \"GET /<x HTTP/1.0\" 200 1\n";
  session.Button1Click(Log(lines), false);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(session.state.ResultLines.Count(), 5u);
  EXPECT_EQ(host.position, 5);
}

TEST_F(ScanSessionTest, FormatFallsBackToCommonLogFormat) {
  session.state.logfmt = "Shifted";
  session.state.fieldMap.ip = 2;
  std::string lines;
  for (int i = 0; i < 6; ++i) lines += Clf("192.0.2.1", "/<") + "\n";
  session.Button1Click(Log(lines), false);
  EXPECT_EQ(session.state.logfmt, "Common Log Format");
  EXPECT_EQ(host.formatName, "Common Log Format");
  EXPECT_EQ(session.state.fieldMap, FieldMap::CommonLogFormat());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(session.state.ResultLines.Count(), 6u);
}

TEST_F(ScanSessionTest, Ipv6ClientsPassTheFormatCheck) {
  std::string lines;
  for (int i = 0; i < 6; ++i) lines += Clf("2001:db8::7", "/<") + "\n";
  session.Button1Click(Log(lines), false);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(session.state.ResultLines.Count(), 6u);
}

TEST_F(ScanSessionTest, FormatErrorCancelsAtTheFirstLine) {
  std::string lines;
  for (int i = 0; i < 7; ++i) lines += "host.example - - [d t] \"GET /<x HTTP/1.0\" 200 1\n";
  session.Button1Click(Log(lines), false);
  EXPECT_EQ(host.messages, std::vector<std::string>{"Error: Incorrect Log File Format."});
  EXPECT_EQ(host.status[1].back(), "Canceled.");
  EXPECT_EQ(host.position, 1);
  EXPECT_EQ(host.maximum, 7);
  EXPECT_EQ(session.state.ResultLines.Count(), 0u);
  EXPECT_FALSE(host.scanning);
}

TEST_F(ScanSessionTest, TheSampleReadsPhysicalLines) {
  // Six log lines, but a blank line in sixth physical place: the sample line is empty.
  std::string lines;
  for (int i = 0; i < 5; ++i) lines += Clf("192.0.2.1", "/a") + "\n";
  lines += "\n" + Clf("192.0.2.1", "/a") + "\n";
  session.Button1Click(Log(lines), false);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.maximum, 6);
}

TEST_F(ScanSessionTest, StopLeavesThatLineCountedAndUnchecked) {
  std::string lines;
  for (int i = 0; i < 5; ++i) lines += Clf("192.0.2.1", "/<") + "\n";
  host.onPump = [&](int pump) {
    if (pump == 4) session.Button2Click();  // pump 1 is before loading; 4 is at line 3
  };
  session.Button1Click(Log(lines), false);
  EXPECT_EQ(session.state.ResultLines.Count(), 2u);
  EXPECT_EQ(host.position, 3);
  EXPECT_EQ(host.status[1].back(), "Canceled.");
  EXPECT_TRUE(host.sourcesShown);
  EXPECT_FALSE(host.scanning);
  EXPECT_EQ(host.pumps, 5);  // and once after "Canceled."
}

TEST_F(ScanSessionTest, StartInsideARunningScanDoesNothing) {
  std::string log = Log(Clf("192.0.2.1", "/<") + "\n" + Clf("192.0.2.2", "/<") + "\n");
  host.onPump = [&](int) { session.Button1Click(log, false); };
  session.Button1Click(log, false);
  EXPECT_EQ(session.state.ResultLines.Count(), 2u);
  EXPECT_EQ(host.status[1].back(), "Completed.");
}

TEST_F(ScanSessionTest, LinesAppendedAfterTheCountAreChecked) {
  std::string log = Log(Clf("192.0.2.1", "/<") + "\n");
  host.onPump = [&](int pump) {
    if (pump == 2) std::ofstream(log, std::ios::app) << Clf("192.0.2.2", "/<") << "\n";
  };
  session.Button1Click(log, false);
  EXPECT_EQ(session.state.ResultLines.Count(), 2u);
  EXPECT_EQ(host.position, 1);  // the label stays at the maximum
}

TEST_F(ScanSessionTest, FailuresCarryTheirTexts) {
  try {
    session.Button1Click(dir.File("missing.log"), false);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_TRUE(host.scanning);  // controls stay until Stop
  session.Button2Click();
  EXPECT_FALSE(host.scanning);

  std::string log = Log(Clf("192.0.2.1", "/<") + "\n");
  std::remove(dir.File("Defdoc.cfg").c_str());
  try {
    session.Button1Click(log, false);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.File("Defdoc.cfg"));
  }
  EXPECT_FALSE(session.Scanning());
}

TEST_F(ScanSessionTest, SecondStartStartsAfresh) {
  std::string log = Log(Clf("192.0.2.1", "/<") + "\n");
  session.Button1Click(log, false);
  session.Button1Click(log, false);
  EXPECT_EQ(session.state.ResultLines.Count(), 1u);
  EXPECT_EQ(session.state.Sources.Count(), 1u);
  EXPECT_EQ(session.state.Sources.SeenSources().Count(), 1u);
  EXPECT_EQ(host.status[0].back(), "Attemped Attacks: 1");
}

// Counts its calls per address; the first call waits (up to a few seconds)
// until a second one is under way, so it tells whether lookups overlap.
class OverlapResolver : public Resolver {
 public:
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, int> calls;
  int running = 0;
  bool overlapped = false;
  std::string ResolveHostName(const std::string& address) override {
    std::unique_lock lock(mutex);
    ++calls[address];
    ++running;
    if (running > 1) overlapped = true;
    changed.notify_all();
    if (calls.size() == 1) changed.wait_for(lock, std::chrono::seconds(5), [&] { return overlapped; });
    --running;
    return "host-" + address;
  }
};

TEST_F(ScanSessionTest, LookupsRunAheadButEntriesComeInLineOrder) {
  std::string lines;
  for (int round = 0; round < 2; ++round)
    for (int i = 1; i <= 30; ++i) lines += Clf("192.0.2." + std::to_string(i), "/<") + "\n";
  OverlapResolver lookups;
  ScanSession scan(host, store, lookups);
  scan.state.ProgDir = dir.Path();
  scan.Button1Click(Log(lines), false);
  EXPECT_TRUE(lookups.overlapped);
  EXPECT_EQ(lookups.calls.size(), 30u);
  for (const auto& [address, count] : lookups.calls) EXPECT_EQ(count, 1) << address;
  ASSERT_EQ(scan.state.Sources.Count(), 30u);
  EXPECT_EQ(scan.state.Sources.Entry(0), "192.0.2.1 - host-192.0.2.1");
  EXPECT_EQ(scan.state.Sources.Entry(29), "192.0.2.9 - host-192.0.2.9");
  EXPECT_EQ(scan.state.Sources.SeenSources()[0], "192.0.2.1=1");  // registered in line order
  EXPECT_EQ(scan.state.Sources.SeenSources()[29], "192.0.2.30=1");
  EXPECT_EQ(scan.state.ResultLines.Count(), 60u);
}

}  // namespace
}  // namespace tervane
