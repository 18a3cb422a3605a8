// The piece file (written and read back) and the pieces' way through
// tervane-scan --range / --piece-output / --merge.
#include <gtest/gtest.h>

#include "cli/PieceFile.h"
#include "engine/Text.h"
#include "support/DnsServer.h"
#include "support/LogLines.h"
#include "support/Process.h"
#include "support/ProgramFolder.h"

namespace tervane {
namespace {

using cli::Piece;
using cli::PieceAlert;
using test::Clf;
using test::ReadFile;
using test::RunProgram;

// A piece made of values that a text format easily loses: a space and a control byte in the log
// name, an open range end (-1), a line count beyond 32 bits, empty cells and an empty source. The
// two alerts differ in their deep flag and in whether they have a status code.
Piece SamplePiece() {
  Piece piece;
  piece.log = "/logs/a b\x01.log";
  piece.whole = false;
  piece.range = LogRange{4096, -1};
  piece.fellBack = true;
  piece.lines = 1234567890123;
  std::string everyByte;
  // The cell holds all 256 byte values, among them NUL, space and line feed, which would break the
  // file's lines and fields if written as they are.
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  piece.alerts.push_back(PieceAlert{
      7, {"[d] t", "10.0.0.1", "\"GET / HTTP/1.1\"", "Cross_Site_Scripting_Attack", ""}, "", true});
  piece.alerts.push_back(PieceAlert{9, {" ", "", everyByte, "", "200 OK"}, "200", false});
  piece.sources = {"10.0.0.1", ""};
  return piece;
}

TEST(PieceFile, ReadsBackWhatItWrote) {
  const Piece piece = SamplePiece();
  const Piece back = cli::PieceFromBytes(cli::PieceToBytes(piece), "p");
  EXPECT_EQ(back.log, piece.log);
  EXPECT_EQ(back.whole, false);
  EXPECT_EQ(back.range.begin, 4096);
  EXPECT_EQ(back.range.end, -1);
  // SamplePiece sets no outcome, so this checks that the default value survives the round trip.
  EXPECT_EQ(back.outcome, Piece::Outcome::kCompleted);
  EXPECT_TRUE(back.fellBack);
  EXPECT_EQ(back.lines, piece.lines);
  // Stops the test here on a wrong count, since the loop below indexes both alerts.
  ASSERT_EQ(back.alerts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.alerts[i].line, piece.alerts[i].line);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(back.alerts[i].cells[c], piece.alerts[i].cells[c]);
    EXPECT_EQ(back.alerts[i].statusCode, piece.alerts[i].statusCode);
    EXPECT_EQ(back.alerts[i].deep, piece.alerts[i].deep);
  }
  EXPECT_EQ(back.sources, piece.sources);
}

// Pieces written before alerts kept their status field and stage still merge.
TEST(PieceFile, ReadsTheFirstVersion) {
  // Texts are written in hex: 323030 comes back as the cell "200". The alert line ends after its
  // five cells, so the status code must read as empty and deep as false.
  const Piece back = cli::PieceFromBytes(
      "tervane-piece 1\nlog 61\nrange whole\noutcome completed\nfell-back 0\nlines 3\n"
      "alert 2 5B645D 31 22 44 323030\nend\n",
      "p");
  ASSERT_EQ(back.alerts.size(), 1u);
  EXPECT_EQ(back.alerts[0].line, 2);
  EXPECT_EQ(back.alerts[0].cells[4], "200");
  EXPECT_EQ(back.alerts[0].statusCode, "");
  EXPECT_FALSE(back.alerts[0].deep);
}

TEST(PieceFile, RefusesAnythingButAWholePieceFile) {
  // Each bad input but the empty and the foreign one is this valid file with a single change, so a
  // refusal can be traced to that change.
  const std::string good = cli::PieceToBytes(SamplePiece());
  const std::string bad[] = {
      "",
      good.substr(0, good.size() - 4),  // cut short before "end"
      good.substr(0, good.size() / 2),
      good + "alert 1\n",
      "tervane-piece 3\n" + good.substr(good.find('\n') + 1),
      "tervane-piece 1\n" + good.substr(good.find('\n') + 1),  // a version 1 file has shorter alert lines
      [&] {
        std::string s = good;
        // The first alert of the sample is the deep one. If the writer no longer produced this
        // text, find would return npos and replace would throw, so the case can't quietly test an
        // unchanged file.
        s.replace(s.find(" deep\n"), 6, " both\n");
        return s;
      }(),
      "something else\n",
      [&] {
        std::string s = good;
        s.replace(s.find("outcome completed"), 17, "outcome finished!");
        return s;
      }(),
      [&] {
        std::string s = good;
        // 7 is the line number of the sample's first alert; a number field must not accept a
        // letter.
        s.replace(s.find("alert 7 "), 8, "alert x ");
        return s;
      }(),
  };
  for (const std::string& bytes : bad)
    EXPECT_THROW(cli::PieceFromBytes(bytes, "p"), Error) << bytes.substr(0, 40);
}

TEST(PieceFile, CellsMakeTheSameAlertAgain) {
  AlertList alerts;
  alerts.Add("[d]", "+0100]", "1.2.3.4", "\"GET", "/a?b", "HTTP/1.0\"", "Desc", "404 Not Found");
  alerts.Add("", "", "", "", "", "", "", "");
  AlertList again;
  // Add takes eight texts but Cells gives five, so AddAlertCells has to find the joins again. The
  // second alert, with all its texts empty, checks that this works when there is no text to go by.
  for (size_t i = 0; i < alerts.Count(); ++i) cli::AddAlertCells(again, alerts.Cells(i));
  EXPECT_EQ(again.ToBytes(), alerts.ToBytes());
}

class PieceRunTest : public ::testing::Test {
 protected:
  test::ProgramFolder program;

  test::ProcessResult Scan(std::vector<std::string> args) {
    // The common options go in front of the test's own. Without --no-resolve the runs would depend
    // on the name service of the machine.
    args.insert(args.begin(), {"--program-dir", program.Path(), "--no-resolve", "-q"});
    return RunProgram("tervane-scan", args);
  }
  // Scans log in pieces (one per range) and merges them: the merge run.
  test::ProcessResult Pieces(const std::string& log, const std::vector<std::string>& ranges) {
    std::string list;
    for (size_t i = 0; i < ranges.size(); ++i) {
      const std::string piece = program.File("piece" + std::to_string(i));
      auto r = Scan({"--range", ranges[i], "--piece-output", piece, log});
      // Both 0 and 1 are accepted because a range may hold no alerts; the error tests below expect
      // 2 for a refused run.
      EXPECT_LE(r.status, 1) << r.err;
      EXPECT_EQ(r.out, "");  // the alerts go to the piece file
      list += piece + "\n";
    }
    // The list names one piece file per line, in the order of the ranges given.
    program.Write("list", list);
    return Scan({"--merge", program.File("list"), "--json"});
  }
};

TEST_F(PieceRunTest, MergedPiecesNumberLinesAsOneScan) {
  std::string bytes;
  // Alerts of both stages: a merged alert keeps its stage ("stage": "deep" in --json).
  for (int i = 0; i < 8; ++i)
    bytes += Clf("10.0.0." + std::to_string(i), i % 3 == 0   ? "/<x>"
                                                : i % 3 == 1 ? "/fine"
                                                             : "http://proxy.example/") +
             "\r\n";
  const std::string log = program.Write("access.log", bytes);
  auto whole = Scan({"--json", log});
  // The cuts are byte offsets chosen without regard to line ends, and the second range is a single
  // byte. A line that crosses a cut must still be counted and reported exactly once, or the line
  // numbers after it would shift.
  auto merged = Pieces(log, {"0:100", "100:101", "101:400", "400:"});
  EXPECT_EQ(merged.status, 1) << merged.err;
  // Makes sure the log really gives a deep alert; otherwise the comparison below would say nothing
  // about the stage.
  EXPECT_NE(whole.out.find("\"stage\": \"deep\""), std::string::npos) << whole.out;
  EXPECT_EQ(merged.out, whole.out);
}

// The merge looks every address up once, as a scan does, and lists the
// same entries: the pieces themselves look nothing up.
TEST_F(PieceRunTest, MergeLooksEachAddressUpOnce) {
  test::DnsServer server({{"192.0.2.1", "name:one.example", 40}, {"2001:db8::5", "name:five.example"}});
  std::string bytes;
  for (const char* ip : {"192.0.2.1", "2001:DB8::5", "host.name", "192.0.2.2", "192.0.2.1", "2001:db8::5"})
    bytes += Clf(ip, "/<x>") + "\r\n";
  const std::string log = program.Write("access.log", bytes);
  const std::vector<std::string> dns = {"--dns-server", server.Address(), "--dns-timeout", "1"};
  auto args = [&](std::vector<std::string> more) {
    std::vector<std::string> all{"--program-dir", program.Path(), "-q"};
    all.insert(all.end(), dns.begin(), dns.end());
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  auto whole = RunProgram("tervane-scan", args({"--sources", program.File("whole.txt"), log}));
  ASSERT_EQ(whole.status, 1) << whole.err;
  // The number of queries of the plain scan is the measure for the merge, so no fixed count is
  // assumed.
  const size_t askedByScan = server.Asked().size();
  std::string list;
  for (const char* range : {"0:200", "200:"}) {
    // The first digit of the range tells the files apart: piece0 and piece2.
    const std::string piece = program.File(std::string("piece") + range[0]);
    EXPECT_EQ(Scan({"--range", range, "--piece-output", piece, log}).status, 1);
    list += piece + "\n";
  }
  EXPECT_EQ(server.Asked().size(), askedByScan);  // the pieces ran with --no-resolve
  program.Write("list", list);
  auto merged = RunProgram("tervane-scan",
                           args({"--merge", program.File("list"), "--sources", program.File("merged.txt")}));
  EXPECT_EQ(merged.status, 1) << merged.err;
  EXPECT_EQ(merged.out, whole.out);
  EXPECT_EQ(ReadFile(program.File("merged.txt")), ReadFile(program.File("whole.txt")));
  EXPECT_EQ(ReadFile(program.File("merged.txt")),
            "192.0.2.1 - one.example\r\n192.0.2.2\r\n2001:DB8::5 - five.example\r\nhost.name\r\n");
  // The server's record covers the whole test, so the total doubles when the merge asks exactly as
  // often as the scan did.
  EXPECT_EQ(server.Asked().size(), 2 * askedByScan);
}

TEST_F(PieceRunTest, MergeRefusesPiecesThatLeaveAGap) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += Clf("10.0.0.1", "/<x>") + "\n";
  const std::string log = program.Write("access.log", bytes);
  struct Case {
    std::vector<std::string> ranges;
    std::string error;
  } cases[] = {
      {{"0:100", "200:"}, "no piece holds bytes 100 to 200"},
      {{"0:100", "100:300"}, "no piece holds its end, from byte 300"},
      {{"50:"}, "no piece holds its start, up to byte 50"},
  };
  for (const Case& c : cases) {
    // The pieces themselves must succeed, which Pieces checks; only the merge is refused. The
    // three cases lack the middle, the end and the start of the log.
    auto r = Pieces(log, c.ranges);
    EXPECT_EQ(r.status, 2);
    // A refused merge prints no alerts, not even those of the pieces it does have.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

TEST_F(PieceRunTest, RangeOptionErrors) {
  const std::string log = program.Write("access.log", Clf("10.0.0.1", "/<x>") + "\n");
  // The content is no gzip data, so the refusal below rests on the file's name.
  const std::string gz = program.Write("access.log.gz", "x");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--range", "5", log}, "--range needs START:END"},
      {{"--range", "9:5", log}, "ends before it starts"},
      {{"--range", "-1:5", log}, "--range needs START:END"},
      {{"--range", "0:5", "-"}, "not standard input"},
      {{"--range", "0:5", gz}, "needs an uncompressed regular file"},
      {{"--merge", program.File("list"), log}, "--merge takes no log"},
      {{"--merge", program.File("nothing")}, "Cannot open file"},
  };
  // The list file is never written in this test, so the "--merge takes no log" case also shows
  // that the arguments are checked before the list is opened.
  for (const Case& c : cases) {
    auto r = Scan(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tervane
