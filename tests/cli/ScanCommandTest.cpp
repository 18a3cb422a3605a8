// End-to-end runs of the built tervane-scan on small logs and program folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli/ScanCommand.h"
#include "engine/Text.h"
#include "support/DnsServer.h"
#include "support/LogLines.h"
#include "support/Process.h"
#include "support/ProgramFolder.h"

namespace tervane {
namespace {

using test::ProgramFolder;
using test::ReadFile;
using test::RunProgram;

using test::Clf;

// Runs the built scanner as a child process on small logs and checks its exit status, its standard
// output, its standard error and the files it leaves. Each fixture test gets a fresh program
// folder, so a test may damage or delete files there without touching the next one. The statuses
// expected are 0 for no alerts, 1 for reported alerts, 2 for an error and 128 plus the signal
// number after a stop. Tests that interrupt a scan pass a callback, which polls the child's error
// text for a progress message before it sends the signal. The option parser is also called
// directly, without a child process.
class ScanCommandTest : public ::testing::Test {
 protected:
  ProgramFolder program;
  // The extra arguments go last, so callers can end their list with the log path. Tests of the
  // host-name lookup build their own list, because --no-resolve is fixed here.
  std::vector<std::string> Args(std::initializer_list<std::string> extra) {
    std::vector<std::string> args{"--program-dir", program.Path(), "--no-resolve"};
    args.insert(args.end(), extra);
    return args;
  }
};

TEST_F(ScanCommandTest, PrintsResultLinesAndWritesBothFiles) {
  // Four requests, of which /fine must give no alert. Its line ends in CR LF while the others end
  // in LF, so both line ends have to be accepted within one log. The request for phf counts as an
  // alert with --known.
  std::string log =
      program.Write("access.log", Clf("192.0.2.9", "/a/../b") + "\n" + Clf("10.0.0.1", "/fine") + "\r\n" +
                                      Clf("10.0.0.1", "/q?union+select+1", "404") + "\n" +
                                      Clf("192.0.2.9", "/cgi-bin/phf") + "\n");
  auto r = RunProgram("tervane-scan", Args({"--known", "--results", program.File("r.txt"), "--sources",
                                            program.File("s.txt"), log}));
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string expected =
      "[10/Oct/2026:13:55:36 -0700] - 192.0.2.9 - \"GET /a/../b HTTP/1.1\" - Directory_Traversal_Attempt - "
      "200 OK\n"
      "[10/Oct/2026:13:55:36 -0700] - 10.0.0.1 - \"GET /q?union+select+1 HTTP/1.1\" - SQL_Injection_Attempt "
      "- 404 Not "
      "Found\n"
      "[10/Oct/2026:13:55:36 -0700] - 192.0.2.9 - \"GET /cgi-bin/phf HTTP/1.1\" - Vulnerability_Scanning - "
      "200 OK\n";
  EXPECT_EQ(r.out, expected);
  std::string crlf;
  // The results file holds the same text as standard output but with CR LF line ends, so the
  // expected text is converted instead of being written out twice.
  for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadFile(program.File("r.txt")), crlf);
  EXPECT_EQ(ReadFile(program.File("s.txt")), "10.0.0.1\r\n192.0.2.9\r\n");
  // Progress messages belong on standard error. The exact comparison of standard output above
  // would fail if one of them went there.
  EXPECT_NE(r.err.find("Analyzing log..."), std::string::npos);
  EXPECT_NE(r.err.find("Completed."), std::string::npos);
  EXPECT_NE(r.err.find("2 IP address(es)"), std::string::npos);

  // Without --known the path is no alert; no alerts at all is status 0.
  auto plain = RunProgram("tervane-scan", Args({log}));
  // The log still holds the two other attacks, so this run does report alerts; what matters is
  // that the label is absent.
  EXPECT_EQ(plain.out.find("Vulnerability_Scanning"), std::string::npos);
  std::string clean = program.Write("clean.log", Clf("10.0.0.1", "/fine") + "\n");
  EXPECT_EQ(RunProgram("tervane-scan", Args({clean})).status, 0);
}

TEST_F(ScanCommandTest, JsonAndStandardInputAndGzip) {
  std::string text = "\n" + Clf("192.0.2.9", "/x?\"<\x01") + "\n";
  auto r = RunProgram("tervane-scan", Args({"--json", "-"}), text);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(
      r.out,
      "{\"line\": 1, \"date_time\": \"[10/Oct/2026:13:55:36 -0700]\", \"ip\": \"192.0.2.9\", \"request\": "
      "\"\\\"GET /x?\\\"<\\u0001 HTTP/1.1\\\"\", \"description\": \"Cross_Site_Scripting_Attack\", "
      "\"status\": "
      "\"200 OK\"}\n");

  std::string gz = program.File("access.log.gz");
  // No option says that the log is compressed. The file must be closed before the scan starts,
  // since gzclose writes the remaining data and the gzip trailer.
  gzFile out = gzopen(gz.c_str(), "wb");
  std::string line = Clf("192.0.2.9", "/<") + "\n";
  gzwrite(out, line.data(), static_cast<unsigned>(line.size()));
  gzclose(out);
  auto z = RunProgram("tervane-scan", Args({gz}));
  EXPECT_EQ(z.status, 1) << z.err;
  EXPECT_NE(z.out.find("Cross_Site_Scripting_Attack"), std::string::npos);
}

TEST_F(ScanCommandTest, FormatsAreChosenByName) {
  std::string lines;
  // vhost_combined writes "%v:%p": a host name with a port is no client.
  for (int i = 0; i < 6; ++i) lines += "www.example.org:80 " + Clf("192.0.2.9", "/<") + "\n";
  std::string log = program.Write("vhost.log", lines);
  auto r = RunProgram("tervane-scan", Args({"--format", "Vhost", log}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("- 192.0.2.9 -"), std::string::npos);

  // The list needs no log argument. A format without a sample line, such as Vhost, is printed as
  // its bare name, and auto comes last.
  auto list = RunProgram("tervane-scan", Args({"--list-formats"}));
  EXPECT_EQ(list.out,
            "Common Log Format\n"
            "    127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] \"GET /apache_pb.gif HTTP/1.0\" 200 2326\n"
            "Vhost\n"
            "auto\n    (picks the format that reads the log's first lines)\n");

  auto unknown = RunProgram("tervane-scan", Args({"--format", "Nope", log}));
  EXPECT_EQ(unknown.status, 2);
  // The error for an unknown format name lists the names that can be used, so Vhost has to show up
  // in it.
  EXPECT_NE(unknown.err.find("Vhost"), std::string::npos);

  // The wrong format for the log: the format error, nothing written.
  auto wrong = RunProgram("tervane-scan", Args({"--results", program.File("r.txt"), log}));
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("Error: Incorrect Log File Format."), std::string::npos);
  EXPECT_EQ(wrong.err.find("Analyzing log..."), std::string::npos);  // nothing is checked after it
  // access returns 0 when the file exists. The results file must therefore not be created before
  // the format check has passed.
  EXPECT_FALSE(access(program.File("r.txt").c_str(), F_OK) == 0);

  // From standard input the sample comes from the start kept in memory.
  auto piped = RunProgram("tervane-scan", Args({"-"}), lines);
  EXPECT_EQ(piped.status, 2);
  EXPECT_NE(piped.err.find("Error: Incorrect Log File Format."), std::string::npos);
  // Sampling the start of a pipe uses those bytes up, so this run shows that the sampled lines
  // still reach the scan itself.
  auto pipedVhost = RunProgram("tervane-scan", Args({"--format", "Vhost", "-"}), lines);
  EXPECT_EQ(pipedVhost.status, 1) << pipedVhost.err;
}

TEST_F(ScanCommandTest, ErrorsGiveStatusTwoAndTheirText) {
  auto missing = RunProgram("tervane-scan", Args({program.File("missing.log")}));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("File not found"), std::string::npos);

  std::string log = program.Write("access.log", Clf("192.0.2.9", "/<") + "\n");
  // Overwrites the folder's own file with 200 bytes that are no valid content. The damage stays
  // for the rest of this test.
  program.Write("Vorlish.dat", std::string(200, 'x'));
  auto broken = RunProgram("tervane-scan", Args({log}));
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("Invalid file format."), std::string::npos);

  // Vorlish.dat is still broken at this point, so the missing Keys.cfg has to be reported in spite
  // of it.
  unlink(program.File("Keys.cfg").c_str());
  auto keys = RunProgram("tervane-scan", Args({log}));
  EXPECT_EQ(keys.status, 2);
  EXPECT_NE(keys.err.find("Keys.cfg"), std::string::npos);

  EXPECT_EQ(RunProgram("tervane-scan", {"--bogus"}).status, 2);
  // A call without arguments is a usage error with status 2, whereas --help is a success and
  // prints to standard output.
  EXPECT_EQ(RunProgram("tervane-scan", {}).status, 2);
  auto help = RunProgram("tervane-scan", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--results"), std::string::npos);
}

TEST_F(ScanCommandTest, CtrlCStopsTheScanAndKeepsWhatWasFound) {
  std::string start;
  for (int i = 0; i < 8; ++i) start += Clf("192.0.2.9", "/<") + "\n";
  auto r = RunProgram("tervane-scan", Args({"--results", program.File("r.txt"), "-"}), start,
                      [](int pid, int stdinFd, const std::function<std::string()>& err) {
                        // Waits at most 500 times 10 ms, about five seconds, for the scan to
                        // begin. After that the signal is sent anyway, so a scan that never starts
                        // shows up in the checks below.
                        for (int i = 0; i < 500 && err().find("Analyzing log...") == std::string::npos; ++i)
                          std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        kill(pid, SIGINT);
                        // A ninth line follows the signal, which lets a read that is waiting on
                        // the pipe return with data. The result of the write is ignored because
                        // the child may already have gone.
                        std::string more = Clf("192.0.2.9", "/<") + "\n";
                        (void)!write(stdinFd, more.data(), more.size());
                      });
  // 130 is 128 plus 2, the number of SIGINT.
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_NE(r.err.find("Canceled."), std::string::npos);
  std::string results = ReadFile(program.File("r.txt"));
  // How many of the first eight lines were handled before the stop depends on timing, so only an
  // upper limit is checked. Nine alerts would mean that the scan went on after the signal.
  EXPECT_LE(std::count(results.begin(), results.end(), '\n'), 8);
}

TEST(ScanCommandDeep, OnByDefaultMarkedInJsonAndOffWithNoDeep) {
  test::ProgramFolderContent content;
  // A rule line is an expression, a space and the alert's name; a line starting with # is a
  // comment. The first log line below decodes to "2 OR 7=8", which matches "or 7=8" when case is
  // ignored.
  content.patterns["expressions.txt"] = {"# deep rules", "\\bor\\s+\\d+\\s*=\\s*\\d+ SQL_Boolean_Test"};
  ProgramFolder program(content);
  // The compiled rules are kept beside the test's program, not in the home folder.
  setenv("TERVANE_CACHE_DIR", program.File("cache").c_str(), 1);
  // The second request is encoded twice: %252f becomes %2f after one decoding and / after the
  // next, giving /a/../../etc. The third is found without the deep stage, and the fourth is
  // harmless.
  std::string log = program.Write("access.log", Clf("192.0.2.9", "/item?id=2%20OR%207=8") + "\n" +
                                                    Clf("192.0.2.9", "/a/..%252f..%252fetc") + "\n" +
                                                    Clf("192.0.2.9", "/q?union+select+1") + "\n" +
                                                    Clf("192.0.2.9", "/fine") + "\n");
  auto args = [&](std::initializer_list<std::string> extra) {
    std::vector<std::string> a{"--program-dir", program.Path(), "--no-resolve", "--json", "-q"};
    a.insert(a.end(), extra);
    a.push_back(log);
    return a;
  };
  auto deep = RunProgram("tervane-scan", args({}));
  EXPECT_EQ(deep.status, 1) << deep.err;
  auto lines = SplitLines(deep.out);
  // Stops the test here if the count is off, because the checks below index the lines. The alerts
  // are expected in log order, whichever stage found them.
  ASSERT_EQ(lines.size(), 3u) << deep.out;
  EXPECT_NE(
      lines[0].find("\"description\": \"SQL_Boolean_Test\", \"status\": \"200 OK\", \"stage\": \"deep\"}"),
      std::string::npos);
  EXPECT_NE(lines[1].find("\"Directory_Traversal_Attempt\", \"status\": \"200 OK\", \"stage\": \"deep\"}"),
            std::string::npos);
  EXPECT_EQ(lines[2].find("stage"), std::string::npos);  // the line checks' own alert
  EXPECT_TRUE(std::filesystem::exists(program.File("cache")));

  // --no-deep: exactly the line checks.
  auto lineOnly = RunProgram("tervane-scan", args({"--no-deep"}));
  EXPECT_EQ(lineOnly.status, 1) << lineOnly.err;
  // The whole line is compared, so the alert must keep its line number and fields when the deep
  // stage is off, and the two deep alerts must vanish.
  EXPECT_EQ(SplitLines(lineOnly.out), std::vector<std::string>{lines[2]});

  // A rule the expression library refuses stops the scan with an error naming its line.
  test::ProgramFolderContent bad;
  // The first rule is valid and would match the request /fine; the second has an unclosed group.
  // The error must give the second rule's line in the file.
  bad.patterns["expressions.txt"] = {"fine Fine", "(unclosed Broken"};
  ProgramFolder badProgram(bad);
  std::string badLog = badProgram.Write("access.log", Clf("192.0.2.9", "/fine") + "\n");
  auto refused = RunProgram("tervane-scan", {"--program-dir", badProgram.Path(), "--no-resolve", badLog});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("Expression rule line 2: "), std::string::npos) << refused.err;
  // With --no-deep the broken rule does no harm. Status 0 also shows that the valid rule was not
  // applied, since it would have raised an alert for /fine.
  EXPECT_EQ(
      RunProgram("tervane-scan", {"--program-dir", badProgram.Path(), "--no-resolve", "--no-deep", badLog})
          .status,
      0);
  // The variable belongs to the test process and would otherwise carry over to tests that run
  // later in it.
  unsetenv("TERVANE_CACHE_DIR");
}

// Outputs that would destroy the log or each other, or that cannot be
// written, are refused before the scan; nothing is written then.
TEST_F(ScanCommandTest, DangerousOrImpossibleOutputsAreRefusedBeforeTheScan) {
  const std::string log = program.Write("access.log", Clf("192.0.2.9", "/<") + "\n");
  // Gives the log a second name. Comparing the path texts would miss this case, so the check has
  // to recognize the same file behind different names.
  ASSERT_EQ(symlink(log.c_str(), program.File("link.log").c_str()), 0);
  const std::string results = program.File("r.txt");
  // Each case pairs the arguments with a part of the expected error text. The cases share one
  // folder, which works because a refused run must leave it unchanged.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--results", log, log}, "is the log itself"},
      {{"--sources", log, log}, "is the log itself"},
      {{"--results", program.File("link.log"), log}, "is the log itself"},
      {{"--results", results, "--sources", results, log}, "name the same file"},
      {{"--results", program.File("no/such/r.txt"), log}, "no folder"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = Args({});
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunProgram("tervane-scan", args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Analyzing log..."), std::string::npos) << r.err;
    // The log must keep its content, and no results file may appear, not even an empty one.
    EXPECT_EQ(ReadFile(log), Clf("192.0.2.9", "/<") + "\n");
    EXPECT_NE(access(results.c_str(), F_OK), 0);
  }
}

TEST_F(ScanCommandTest, AFailedWriteOnStandardOutputIsAnError) {
  // Writes to /dev/full fail with ENOSPC, the error for a full disk. Systems without this device
  // skip the test.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::string log = program.Write("access.log", Clf("192.0.2.9", "/<") + "\n");
  // The shell is there for the redirection. After -c, the first argument becomes $0, here the
  // scanner's path, and the rest become "$@". With exec the scanner replaces the shell, so the
  // status checked is its own.
  auto r = RunProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" >/dev/full", test::BinDir() + "tervane-scan",
                                  "--program-dir", program.Path(), "--no-resolve", log});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

// A log that can be read only once (a named pipe, process substitution) is
// read once, as standard input is.
TEST_F(ScanCommandTest, ANamedPipeIsReadOnce) {
  const std::string fifo = program.File("pipe.log");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a named pipe for writing blocks until a reader opens it, and RunProgram keeps this
  // thread busy, so the writer needs a thread of its own.
  std::thread writer([&] {
    std::string lines;
    for (int i = 0; i < 7; ++i) lines += Clf("192.0.2.9", "/<") + "\n";
    // The pipe is opened for writing once. A scanner that opened the log a second time, say for
    // counting, would wait for a writer that never comes.
    FILE* f = std::fopen(fifo.c_str(), "w");
    if (!f) return;
    std::fputs(lines.c_str(), f);
    std::fclose(f);
  });
  auto r = RunProgram("tervane-scan", Args({fifo}));
  writer.join();
  EXPECT_EQ(r.status, 1) << r.err;
  // All seven lines must be reported, including those already taken from the pipe to choose the
  // format.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7);
}

// SIGTERM and SIGHUP stop the scan as Ctrl-C does, also while it counts
// lines: the results file gets what was found, the status tells the signal.
TEST_F(ScanCommandTest, StopSignalsEndTheScanCleanly) {
  const std::string log = program.Write("access.log", Clf("192.0.2.9", "/<") + "\n");
  for (int signal : {SIGTERM, SIGHUP}) {
    auto r = RunProgram("tervane-scan", Args({"--results", program.File("r.txt"), "-"}), "",
                        [&](int pid, int stdinFd, const std::function<std::string()>& err) {
                          // Waits for the earlier "Initializing" message, because no input is sent
                          // and the scan is still waiting for its first lines.
                          for (int i = 0; i < 500 && err().find("Initializing") == std::string::npos; ++i)
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                          // Nothing is written after the signal, unlike in the Ctrl-C test, so the
                          // scan must end without further input to wake it.
                          kill(pid, signal);
                          (void)stdinFd;
                        });
    // This gives 143 for SIGTERM (15) and 129 for SIGHUP (1).
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_NE(r.err.find("Canceled."), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(program.File("r.txt")), "");
  }
}

// The count pass of a big file watches the stop flag too: a 64 GiB sparse
// log (one NUL hole) would take long to count.
TEST_F(ScanCommandTest, CtrlCStopsTheCountPass) {
  const std::string log = program.File("sparse.log");
  {
    // Creates the empty file first, since truncate works on an existing one.
    std::FILE* f = std::fopen(log.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  // Extends the file without writing data, so it takes next to no disk space and reads as zero
  // bytes. The cast comes before the shift because 64 << 30 does not fit in a 32-bit int.
  ASSERT_EQ(truncate(log.c_str(), off_t(64) << 30), 0);
  auto r =
      RunProgram("tervane-scan", Args({log}), "", [](int pid, int, const std::function<std::string()>& err) {
        for (int i = 0; i < 500 && err().find("Initializing") == std::string::npos; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGINT);
      });
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_NE(r.err.find("Canceled."), std::string::npos) << r.err;
  // Without this message the stop must have come before the analysis began, that is, during the
  // count.
  EXPECT_EQ(r.err.find("Analyzing log..."), std::string::npos) << r.err;
}

TEST_F(ScanCommandTest, AMissingContainerIsAnErrorNamingIt) {
  const std::string log = program.Write("access.log", Clf("192.0.2.9", "/<") + "\n");
  unlink(program.File("Vorlish.dat").c_str());
  auto r = RunProgram("tervane-scan", Args({log}));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Cannot open file " + program.File("Vorlish.dat")), std::string::npos) << r.err;
  EXPECT_NE(access(program.File("Vorlish.dat").c_str(), F_OK), 0);  // nothing created
}

TEST(ScanOptions, ParsesIntoOneOptionsObject) {
  // A lone "--" ends the options, so "-x.log" is taken as a log in spite of its dash. The program
  // folder gets a trailing slash, so file names can be appended directly.
  auto o = cli::ParseScanOptions({"--known", "--threads", "3", "--program-dir", "/opt/t", "--", "-x.log"});
  EXPECT_TRUE(o.known);
  EXPECT_EQ(o.threads, 3u);
  EXPECT_EQ(o.programDir, "/opt/t/");
  EXPECT_EQ(o.logPaths, std::vector<std::string>{"-x.log"});
  EXPECT_TRUE(o.deep);
  EXPECT_FALSE(cli::ParseScanOptions({"--no-deep", "a"}).deep);
  EXPECT_THROW(cli::ParseScanOptions({"--threads", "0", "a"}), Error);
  EXPECT_EQ(cli::ParseScanOptions({"a", "b"}).logPaths, (std::vector<std::string>{"a", "b"}));
  // Standard input can be read once, so naming it twice is refused, while two ordinary logs are
  // accepted.
  EXPECT_THROW(cli::ParseScanOptions({"-", "-"}), Error);
  EXPECT_THROW(cli::ParseScanOptions({"--results"}), Error);
  // More threads than four per core are capped; nonsense is refused.
  EXPECT_LE(cli::ParseScanOptions({"--threads", "256", "a"}).threads,
            4 * std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_THROW(cli::ParseScanOptions({"--threads", "0", "a"}), Error);
  EXPECT_THROW(cli::ParseScanOptions({"--max-line", "x", "a"}), Error);
}

// Lookups against a real DNS server on loopback: the address list ends as
// the synchronous resolver makes it for the same answers, and a cache file
// lets a second scan ask nothing.
TEST_F(ScanCommandTest, LookupsAndTheirCache) {
  // Covers the possible outcomes of a lookup: a name, "no such name", a server failure and no
  // answer at all.
  test::DnsServer server({{"192.0.2.1", "name:one.example", 80},
                          {"192.0.2.2", "nxdomain"},
                          {"192.0.2.3", "servfail"},
                          {"192.0.2.4", "never"},
                          {"2001:db8::5", "name:five.example", 30}});
  std::string lines;
  // One address appears twice, the IPv6 address is in upper case unlike in the server's table, and
  // host.name is no address at all.
  for (const char* ip :
       {"192.0.2.4", "192.0.2.1", "2001:DB8::5", "192.0.2.2", "192.0.2.3", "192.0.2.1", "host.name"})
    lines += Clf(ip, "/<") + "\n";
  const std::string log = program.Write("access.log", lines);
  const std::string cache = program.File("hosts.cache");
  auto scan = [&] {
    // Builds its own arguments because Args would switch lookups off. The timeout of half a second
    // keeps the wait for the silent address short.
    return RunProgram("tervane-scan", {"--program-dir", program.Path(), "--dns-server", server.Address(),
                                       "--dns-timeout", "0.5", "--dns-cache", cache, "--sources",
                                       program.File("s.txt"), "--results", program.File("r.txt"), log});
  };
  // IPv4 addresses come first in ascending order, then IPv6, then host names. An address without a
  // name stands alone, and the log's own spelling 2001:DB8::5 is kept.
  const std::string expected =
      "192.0.2.1 - one.example\r\n192.0.2.2\r\n192.0.2.3\r\n192.0.2.4\r\n2001:DB8::5 - "
      "five.example\r\nhost.name\r\n";
  auto first = scan();
  EXPECT_EQ(first.status, 1) << first.err;
  EXPECT_EQ(ReadFile(program.File("s.txt")), expected);
  EXPECT_NE(first.err.find("Checking IP address...\nCompleted."), std::string::npos) << first.err;
  const std::string results = ReadFile(program.File("r.txt"));
  // The comma operator runs a scan without lookups, which rewrites r.txt, before the file is read.
  // Lookups must thus change the sources list but not the results.
  EXPECT_EQ(results, ReadFile((RunProgram("tervane-scan", Args({"--results", program.File("r.txt"), log})),
                               program.File("r.txt"))));

  // Answered addresses come from the cache; the failures are asked again.
  const size_t asked = server.Asked().size();
  auto second = scan();
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_EQ(ReadFile(program.File("s.txt")), expected);
  const std::vector<std::string> all = server.Asked();
  std::vector<std::string> again(all.begin() + static_cast<long>(asked), all.end());
  for (const std::string& a : again) EXPECT_TRUE(a == "192.0.2.3" || a == "192.0.2.4") << a;

  // A file that is no cache is refused before the scan and left alone.
  program.Write("not-a-cache", "precious\n");
  auto refused = RunProgram(
      "tervane-scan", {"--program-dir", program.Path(), "--dns-cache", program.File("not-a-cache"), log});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("not-a-cache is not a host-name cache"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(ReadFile(program.File("not-a-cache")), "precious\n");

  // The option at fault stands first in each list because its name is looked for in the error
  // text; --dns-server has its own wording. The last case uses one file as both cache and results.
  for (std::vector<std::string> bad :
       {std::vector<std::string>{"--dns-server", "dns.example"},
        {"--dns-timeout", "0"},
        {"--dns-timeout", "x"},
        {"--dns-retries", "1.5"},
        {"--dns-cache", ""},
        {"--dns-cache", program.File("r.txt"), "--results", program.File("r.txt")}}) {
    bad.push_back(log);
    auto r = RunProgram("tervane-scan", bad);
    EXPECT_EQ(r.status, 2) << bad[0];
    EXPECT_NE(r.err.find(bad[0] == "--dns-server" ? "not a DNS server address" : bad[0]), std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace tervane
