#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/LogFormat.h"
#include "engine/ScanSession.h"
#include "support/DnsServer.h"
#include "support/FakeScan.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::Clf;
using test::ListStore;
using test::RecordingSink;
using test::TableResolver;
using test::TempDir;

class ScanSessionTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingSink sink;
  ListStore store;
  TableResolver resolver;
  ScanSession session{sink, store, resolver};
  ScanRequest request;

  void SetUp() override {
    dir.Write("Defdoc.cfg", "index.html\nDefault.htm\n");
    request.programFolder = dir.Path();
    store.patterns = {"union+select SQL_Injection_Attempt", "../ Directory_Traversal_Attempt"};
    store.knownPaths = {"/cgi-bin/phf"};
    store.statusTexts = {"200=200 OK", "404=404 Not Found"};
    resolver.names["192.0.2.1"] = "one.example";
  }

  ScanOutcome Scan(const std::string& bytes, bool known = false) {
    request.logPath = dir.Write("access.log", bytes);
    request.knownPaths = known;
    return session.Start(request);
  }
  std::string Results() const { return session.Alerts().ToBytes(); }
};

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

TEST_F(ScanSessionTest, CompletedScanRecordsEveryAlertInOrder) {
  EXPECT_EQ(Scan(Clf("192.0.2.1", "/a/../b") + "\n" + Clf("198.51.100.7", "/blog/index.html") + "\n" +
                     Clf("198.51.100.7", "/cgi-bin/phf", "404") + "\n" +
                     Clf("192.0.2.1", "/q?union+select+1", "999") + "\n" + Clf("192.0.2.1", "/fine") + "\n",
                 true),
            ScanOutcome::kCompleted);
  EXPECT_EQ(Results(),
            "[10/Oct/2026:13:55:36 -0700] - 192.0.2.1 - \"GET /a/../b HTTP/1.1\" - "
            "Directory_Traversal_Attempt - 200 OK\r\n"
            "[10/Oct/2026:13:55:36 -0700] - 198.51.100.7 - \"GET /cgi-bin/phf HTTP/1.1\" - "
            "Vulnerability_Scanning - 404 "
            "Not Found\r\n"
            "[10/Oct/2026:13:55:36 -0700] - 192.0.2.1 - \"GET /q?union+select+1 HTTP/1.1\" - "
            "SQL_Injection_Attempt - \r\n");
  // The sink saw the same alerts, as they were recorded, with their line numbers.
  ASSERT_EQ(sink.alerts.size(), 3u);
  EXPECT_EQ(sink.alerts[1], session.Alerts().ResultLine(1));
  EXPECT_EQ(sink.alertLines, (std::vector<int64_t>{1, 3, 4}));
  EXPECT_EQ(sink.phases.front(), ScanPhase::kCompiling);
  EXPECT_EQ(sink.phases.back(), ScanPhase::kDone);
  EXPECT_EQ(sink.status,
            (std::vector<std::string>{"Compiling database...",
                                      "Initializing... (Please wait... This can take some minutes)",
                                      "Analyzing log...", "Checking IP address...", "Analyzing log...",
                                      "Checking IP address...", "Analyzing log...", "Completed."}));
  EXPECT_EQ(sink.position, 5);
  EXPECT_EQ(sink.maximum, 5);
  EXPECT_EQ(session.Sources().ToBytes(), "192.0.2.1 - one.example\r\n198.51.100.7\r\n");
  EXPECT_EQ(sink.sources, (std::vector<std::string>{"192.0.2.1 - one.example", "198.51.100.7"}));
  EXPECT_EQ(sink.pumps, 1 + 5);  // once before loading, once per line
}

// A server that logs its own pages in absolute form: its first lines name
// the site's host, and only the request for another host is a proxy request.
TEST_F(ScanSessionTest, ASiteLoggedInAbsoluteFormIsNoProxy) {
  std::string bytes;
  for (const char* path : {"/", "/a.css", "/blog/?p=2", "/index.php", "/b.js", "/c"})
    bytes += Clf("192.0.2.1", std::string("http://www.site.test") + path) + "\n";
  bytes += Clf("198.51.100.7", "http://proxy-check.test/testproxy.php") + "\n";
  bytes += Clf("192.0.2.1", "http://site.test:80/d") + "\n";
  EXPECT_EQ(Scan(bytes), ScanOutcome::kCompleted);
  EXPECT_EQ(Results(),
            "[10/Oct/2026:13:55:36 -0700] - 198.51.100.7 - \"GET http://proxy-check.test/testproxy.php "
            "HTTP/1.1\" - "
            "Proxy_Request_Attempt - 200 OK\r\n");
  // Without such a majority every request in absolute form is one.
  EXPECT_EQ(Scan(Clf("192.0.2.1", "http://www.site.test/") + "\n" + Lines(6, Clf("192.0.2.1", "/x"))),
            ScanOutcome::kCompleted);
  EXPECT_EQ(session.Alerts().Count(), 1u);
}

TEST_F(ScanSessionTest, KnownPathsOnlyWhenAsked) {
  Scan(Clf("192.0.2.1", "/cgi-bin/phf") + "\n");
  EXPECT_EQ(store.knownLoads, 0);
  EXPECT_EQ(Results(), "");
  EXPECT_TRUE(sink.sources.empty());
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
      {Clf("192.0.2.1", "/<") + "\r\n\x1a" + Clf("192.0.2.1", "/<") + "\r\n", 2, 2},  // Ctrl-Z hides nothing
      {std::string(3 << 20, '\0') + Clf("192.0.2.1", "/<") + "\n", 1, 1},             // a NUL hole
  };
  for (const Case& c : cases) {
    sink = RecordingSink();
    EXPECT_EQ(Scan(c.bytes), ScanOutcome::kCompleted);
    EXPECT_EQ(sink.position, c.lines);
    EXPECT_EQ(session.Alerts().Count(), c.alerts);
    EXPECT_EQ(sink.status.back(), "Completed.");
  }
}

TEST_F(ScanSessionTest, NoFormatCheckUpToFiveLines) {
  EXPECT_EQ(Scan(Lines(5, "not-an-address - - [d t] \"GET /<x HTTP/1.0\" 200 1")), ScanOutcome::kCompleted);
  EXPECT_EQ(session.Alerts().Count(), 5u);
  EXPECT_EQ(sink.position, 5);
}

TEST_F(ScanSessionTest, FormatFallsBackToCommonLogFormat) {
  request.formatName = "Shifted";
  request.fieldMap.ip = 2;
  EXPECT_EQ(Scan(Lines(6, Clf("192.0.2.1", "/<"))), ScanOutcome::kCompleted);
  EXPECT_EQ(sink.fellBackTo, "Common Log Format");
  EXPECT_TRUE(sink.formatErrors.empty());
  EXPECT_EQ(session.Alerts().Count(), 6u);
  EXPECT_EQ(session.Alerts().Cells(0).ip, "192.0.2.1");
}

TEST_F(ScanSessionTest, Ipv6ClientsPassTheFormatCheck) {
  EXPECT_EQ(Scan(Lines(6, Clf("2001:db8::7", "/<"))), ScanOutcome::kCompleted);
  EXPECT_EQ(session.Alerts().Count(), 6u);
}

TEST_F(ScanSessionTest, FormatErrorEndsTheScanBeforeAnyCheck) {
  // One label is no host name ("host.example" would pass).
  EXPECT_EQ(Scan(Lines(7, "localhost - - [d t] \"GET /<x HTTP/1.0\" 200 1")), ScanOutcome::kFormatError);
  EXPECT_EQ(sink.formatErrors, std::vector<std::string>{"Error: Incorrect Log File Format."});
  // Nothing after the format check: no "Analyzing log...", no line read.
  EXPECT_EQ(sink.status.back(), "Initializing... (Please wait... This can take some minutes)");
  EXPECT_EQ(sink.position, 0);
  EXPECT_EQ(session.Alerts().Count(), 0u);
  EXPECT_FALSE(session.Scanning());
}

TEST_F(ScanSessionTest, HostNamesPassTheFormatCheck) {
  for (const char* client : {"crawl-66-249-66-1.googlebot.com", "host.example", "a1.b2.example"}) {
    SCOPED_TRACE(client);
    EXPECT_EQ(Scan(Lines(6, Clf(client, "/<"))), ScanOutcome::kCompleted);
    EXPECT_EQ(session.Alerts().Count(), 6u);
  }
  for (const char* client : {"localhost", "1.2.3.999", "a..b", "host_1.example", "www.example.org:80"}) {
    SCOPED_TRACE(client);
    EXPECT_EQ(Scan(Lines(6, Clf(client, "/<"))), ScanOutcome::kFormatError);
  }
}

// IIS writes a fresh directive block whenever its worker restarts: the
// sample's sixth line is the sixth that is no directive.
TEST_F(ScanSessionTest, TheSampleSkipsDirectiveLines) {
  const std::string directives = "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n";
  EXPECT_EQ(
      Scan(directives + Lines(3, Clf("192.0.2.1", "/<")) + directives + Lines(3, Clf("192.0.2.1", "/<"))),
      ScanOutcome::kCompleted);
  EXPECT_EQ(session.Alerts().Count(), 6u);
}

// A W3C log whose #Fields line changes in mid-file, scanned in blocks much
// smaller than the log on several threads: every block reads its lines with
// the layout in force where it starts, and the report shows the query joined
// to the request.
TEST_F(ScanSessionTest, W3cLayoutsChangeInMidFileAcrossBlocks) {
  LineList profile(std::vector<std::string>{"w3c=yes"});
  request.reader = std::make_shared<const LogFormat>(LogFormat::FromProfile(profile));
  request.formatName = "IIS";
  request.threads = 2;
  std::string log;
  for (int part = 0; part < 40; ++part) {
    if (part % 2 == 0) {
      log += "#Fields: date time c-ip cs-method cs-uri-stem cs-uri-query sc-status\n";
      for (int i = 0; i < 300; ++i)
        log += "2024-01-01 00:00:0" + std::to_string(i % 10) + " 192.0.2.1 GET /a q=1 200\n";
      log += "2024-01-01 00:00:00 192.0.2.1 GET /a x=<b> 200\n";
    } else {
      log += "#Fields: date time s-sitename cs-method cs-uri-stem cs-uri-query c-ip sc-status\n";
      for (int i = 0; i < 300; ++i) log += "2024-01-02 00:00:01 W3SVC1 GET /b - 192.0.2.1 404\n";
      log += "2024-01-02 00:00:01 W3SVC1 GET /b x=<c> 198.51.100.7 404\n";
    }
  }
  ASSERT_EQ(Scan(log), ScanOutcome::kCompleted);
  ASSERT_EQ(sink.alerts.size(), 40u);
  EXPECT_EQ(sink.alerts[0],
            "2024-01-01 00:00:00 - 192.0.2.1 - GET /a?x=<b>  - Cross_Site_Scripting_Attack - 200 OK");
  EXPECT_EQ(
      sink.alerts[1],
      "2024-01-02 00:00:01 - 198.51.100.7 - GET /b?x=<c>  - Cross_Site_Scripting_Attack - 404 Not Found");
  EXPECT_EQ(sink.alerts[39], sink.alerts[1]);
  EXPECT_TRUE(sink.unreadable.empty());
}

TEST_F(ScanSessionTest, UnreadableLinesAreCountedOnceAtTheEnd) {
  LineList profile(std::vector<std::string>{R"(format=%h %l %u %t "%r" %>s %b)"});
  request.reader = std::make_shared<const LogFormat>(LogFormat::FromProfile(profile));
  request.formatName = "Apache Common";
  const std::string good = Clf("192.0.2.1", "/a b/<x>");
  ASSERT_EQ(Scan(Lines(6, good) + "garbage\n" + good + "\n{\"json\": 1}\n"), ScanOutcome::kCompleted);
  EXPECT_EQ(session.Alerts().Count(), 7u);
  EXPECT_EQ(sink.unreadable, (std::vector<std::pair<int64_t, std::string>>{{2, "Apache Common"}}));
  EXPECT_EQ(sink.position, 9);  // unreadable lines still count as lines
}

// HAProxy's log opens with its own notices: the format check judges the
// sixth line the reader reads as a request.
TEST_F(ScanSessionTest, TheFormatCheckOfAReaderLooksPastLinesItCannotRead) {
  LineList profile(std::vector<std::string>{"format=%ci:%cp %ST %{+Q}r", "dialect=haproxy", "prefix=syslog"});
  request.reader = std::make_shared<const LogFormat>(LogFormat::FromProfile(profile));
  request.formatName = "HAProxy";
  const std::string notices = Lines(8, "Feb  6 12:00:00 lb haproxy[1]: Proxy http-in started.");
  const std::string requests =
      Lines(6, R"(Feb  6 12:00:01 lb haproxy[1]: 192.0.2.1:40000 404 "GET /<x> HTTP/1.1")");
  ASSERT_EQ(Scan(notices + requests), ScanOutcome::kCompleted);
  EXPECT_EQ(session.Alerts().Count(), 6u);
  EXPECT_TRUE(sink.fellBackTo.empty());
  EXPECT_EQ(sink.unreadable, (std::vector<std::pair<int64_t, std::string>>{{8, "HAProxy"}}));

  // Nothing it can read: the default format, which fits no line either.
  EXPECT_EQ(Scan(notices), ScanOutcome::kFormatError);
  EXPECT_EQ(sink.fellBackTo, "Common Log Format");
}

TEST_F(ScanSessionTest, DetectionPicksTheFormatOrFallsBackToTheDefault) {
  std::vector<std::string> seen;
  request.detect = [&](const std::vector<std::string>& sample, std::string& name, FieldMap& positions,
                       std::shared_ptr<const LogFormat>& reader) {
    seen = sample;
    if (sample.front()[0] != '{') return false;
    name = "JSON";
    LineList profile(std::vector<std::string>{"json=yes", "ip=c", "request=r", "status=s"});
    reader = std::make_shared<const LogFormat>(LogFormat::FromProfile(profile));
    positions = FieldMap{};
    return true;
  };
  ASSERT_EQ(Scan(Lines(3, R"({"c":"192.0.2.1","r":"/<x>","s":200})")), ScanOutcome::kCompleted);
  EXPECT_EQ(seen.size(), 20u);  // a short log is sampled too; past its end the lines are empty
  EXPECT_EQ(sink.detected, std::vector<std::string>{"JSON"});
  EXPECT_EQ(session.Alerts().Count(), 3u);

  ASSERT_EQ(Scan(Lines(6, Clf("192.0.2.1", "/<"))), ScanOutcome::kCompleted);
  EXPECT_EQ(sink.detected.back(), "");
  EXPECT_EQ(session.Alerts().Count(), 6u);
}

TEST_F(ScanSessionTest, TheSampleReadsPhysicalLines) {
  // Six log lines, but a blank line in sixth physical place: the sample line is empty.
  EXPECT_EQ(Scan(Lines(5, Clf("192.0.2.1", "/a")) + "\n" + Clf("192.0.2.1", "/a") + "\n"),
            ScanOutcome::kFormatError);
}

TEST_F(ScanSessionTest, StandardInputIsSampledFromItsStart) {
  // No count pass on standard input: the sample comes from the bytes kept in memory.
  const std::string bytes = "\n\n" + Lines(7, "localhost - - [d t] \"GET /<x HTTP/1.0\" 200 1");
  request.logPath = "-";
  FILE* saved = fdopen(dup(0), "r");
  ASSERT_TRUE(freopen(dir.Write("stdin.log", bytes).c_str(), "r", stdin));
  EXPECT_EQ(session.Start(request), ScanOutcome::kFormatError);
  dup2(fileno(saved), 0);
  fclose(saved);
}

TEST_F(ScanSessionTest, StopLeavesThatLineCountedAndUnchecked) {
  // Pump 1 comes before loading, pump k + 1 right before line k: pump 4 stops at line 3.
  sink.onPump = [&](int pump) {
    if (pump == 4) session.Stop();
    return false;
  };
  EXPECT_EQ(Scan(Lines(5, Clf("192.0.2.1", "/<"))), ScanOutcome::kCanceled);
  EXPECT_EQ(session.Alerts().Count(), 2u);
  EXPECT_EQ(sink.position, 3);
  EXPECT_EQ(sink.status.back(), "Canceled.");
  EXPECT_EQ(sink.pumps, 5);  // and once after "Canceled."
}

TEST_F(ScanSessionTest, TheSinkMayAskToStop) {
  sink.onPump = [](int pump) { return pump == 3; };
  EXPECT_EQ(Scan(Lines(5, Clf("192.0.2.1", "/<"))), ScanOutcome::kCanceled);
  EXPECT_EQ(session.Alerts().Count(), 1u);
  EXPECT_EQ(sink.position, 2);

  struct StopAtFirstAlert : RecordingSink {
    SinkReply AlertRecorded(const Alert& a) override {
      RecordingSink::AlertRecorded(a);
      return SinkReply::kStop;
    }
  } stopper;
  ScanSession scan(stopper, store, resolver);
  request.logPath = dir.Write("two.log", Lines(2, Clf("192.0.2.1", "/<")));
  EXPECT_EQ(scan.Start(request), ScanOutcome::kCanceled);
  EXPECT_EQ(stopper.alerts.size(), 1u);
  EXPECT_EQ(stopper.status.back(), "Canceled.");
}

TEST_F(ScanSessionTest, StartInsideARunningScanDoesNothing) {
  sink.onPump = [&](int) { return session.Start(request) != ScanOutcome::kCanceled; };
  EXPECT_EQ(Scan(Clf("192.0.2.1", "/<") + "\n" + Clf("192.0.2.2", "/<") + "\n"), ScanOutcome::kCompleted);
  EXPECT_EQ(session.Alerts().Count(), 2u);
}

TEST_F(ScanSessionTest, LinesAppendedAfterTheCountAreChecked) {
  bool appended = false;
  sink.onPhase = [&](ScanPhase phase) {
    if (phase != ScanPhase::kChecking || appended) return;
    appended = true;  // once the log is open for the line loop, before it is read
    std::ofstream(request.logPath, std::ios::app) << Clf("192.0.2.2", "/<") << "\n";
  };
  Scan(Clf("192.0.2.1", "/<") + "\n");
  EXPECT_EQ(session.Alerts().Count(), 2u);
  EXPECT_EQ(sink.position, 1);  // the label stays at the maximum
  EXPECT_EQ(session.LineNumber(), 2);
}

TEST_F(ScanSessionTest, FailuresCarryTheirTexts) {
  request.logPath = dir.File("missing.log");
  try {
    session.Start(request);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_EQ(sink.phases.back(), ScanPhase::kFailed);

  std::remove(dir.File("Defdoc.cfg").c_str());
  try {
    Scan(Clf("192.0.2.1", "/<") + "\n");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.File("Defdoc.cfg"));
  }
  EXPECT_FALSE(session.Scanning());
}

TEST_F(ScanSessionTest, SecondStartStartsAfresh) {
  Scan(Clf("192.0.2.1", "/<") + "\n");
  Scan(Clf("192.0.2.1", "/<") + "\n");
  EXPECT_EQ(session.Alerts().Count(), 1u);
  EXPECT_EQ(session.Sources().Count(), 1u);
  EXPECT_EQ(sink.alerts.size(), 1u);
  EXPECT_EQ(sink.sources.size(), 1u);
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
  request.logPath = dir.Write("access.log", lines);
  std::vector<std::string> added;
  struct AddOrder : RecordingSink {
    std::vector<std::string>* added;
    void SourceAdded(size_t position, const std::string& entry) override {
      RecordingSink::SourceAdded(position, entry);
      added->push_back(entry);
    }
  } order;
  order.added = &added;
  ScanSession ordered(order, store, lookups);
  ordered.Start(request);
  EXPECT_TRUE(lookups.overlapped);
  EXPECT_EQ(lookups.calls.size(), 30u);
  for (const auto& [address, count] : lookups.calls) EXPECT_EQ(count, 1) << address;
  ASSERT_EQ(ordered.Sources().Count(), 30u);
  EXPECT_EQ(ordered.Sources().Entry(0), "192.0.2.1 - host-192.0.2.1");
  EXPECT_EQ(ordered.Sources().Entry(29), "192.0.2.9 - host-192.0.2.9");
  ASSERT_EQ(added.size(), 30u);  // entries come in line order
  EXPECT_EQ(added[0], "192.0.2.1 - host-192.0.2.1");
  EXPECT_EQ(added[29], "192.0.2.30 - host-192.0.2.30");
  EXPECT_EQ(ordered.Alerts().Count(), 60u);
}

// The same log scanned with the synchronous resolver and with background
// lookups against a real DNS server that gives the same answers, some at
// once, some late, some failing, some never: the same results and sources,
// and the sink's copy of the list (rebuilt from SourceAdded and
// SourceUpdated) ends the same.
TEST_F(ScanSessionTest, BackgroundLookupsEndAsSynchronousOnes) {
  std::vector<test::DnsServer::Rule> rules;
  TableResolver table;
  for (int i = 1; i <= 40; ++i) {
    const std::string address = (i % 7 ? "192.0.2." : "2001:db8::") + std::to_string(i);
    switch (i % 5) {
      case 0:
      case 4:
        rules.push_back(
            {address, "name:h" + std::to_string(i) + (i % 3 ? ".example" : ""), i % 2 ? 0 : 100.0 + 10 * i});
        table.names[address] = rules.back().action.substr(5);
        break;
      case 1:
        rules.push_back({address, "nxdomain", 150});
        break;
      case 2:
        rules.push_back({address, "servfail", 150});
        break;
      case 3:
        rules.push_back({address, "never"});
        break;
    }
  }
  std::string lines;
  for (int round = 0; round < 2; ++round) {
    for (const auto& rule : rules) lines += Clf(rule.address, "/<" + std::to_string(round)) + "\n";
    lines += Clf("www.example.com", "/<") + "\n" + Clf("-", "/<") + "\n";
  }
  request.logPath = dir.Write("access.log", lines);

  RecordingSink immediateSink;
  ScanSession immediate(immediateSink, store, table);
  ASSERT_EQ(immediate.Start(request), ScanOutcome::kCompleted);

  test::DnsServer server(rules);
  DnsSettings settings;
  settings.server = server.Address();
  settings.timeout = std::chrono::milliseconds(600);
  NoResolver none;
  ScanSession background(sink, store, none);
  background.SetLookups([&] { return std::make_unique<AsyncResolver>(settings); });
  ASSERT_EQ(background.Start(request), ScanOutcome::kCompleted);

  EXPECT_EQ(background.Alerts().ToBytes(), immediate.Alerts().ToBytes());
  EXPECT_EQ(background.Sources().ToBytes(), immediate.Sources().ToBytes());
  EXPECT_EQ(sink.sources, immediateSink.sources);
  EXPECT_EQ(sink.alerts, immediateSink.alerts);
  ASSERT_GE(sink.status.size(), 2u);
  EXPECT_EQ(sink.status.back(), "Completed.");
  EXPECT_EQ(sink.status[sink.status.size() - 2], "Checking IP address...");
}

TEST_F(ScanSessionTest, StopEndsTheWaitForAnswers) {
  test::DnsServer server({}, "never");
  DnsSettings settings;
  settings.server = server.Address();
  settings.timeout = std::chrono::seconds(60);
  session.SetLookups([&] { return std::make_unique<AsyncResolver>(settings); });
  sink.onPhase = [&](ScanPhase phase) {
    if (phase == ScanPhase::kResolving) session.Stop();
  };
  EXPECT_EQ(Scan(Clf("192.0.2.1", "/<") + "\n" + Clf("192.0.2.2", "/<") + "\n"), ScanOutcome::kCanceled);
  EXPECT_EQ(sink.status.back(), "Canceled.");
  EXPECT_EQ(session.Sources().ToBytes(), "192.0.2.1\r\n192.0.2.2\r\n");
  EXPECT_EQ(sink.alerts.size(), 2u);  // recorded while the lookups were out
}

}  // namespace
}  // namespace tervane
