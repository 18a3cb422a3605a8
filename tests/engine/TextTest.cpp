/*
 * Pins down the engine's text and file helpers: splitting and looking up lines, whole-file reads
 * and writes, escaping for a terminal, integer parsing, case-blind ordering and error texts. Many
 * of the tests run a table of inputs through one function and compare each result with the
 * expected one. Tests that write ordinary files do so in a temporary folder of their own, and
 * failures are mostly checked by the exact text of the Error thrown.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/ProgramFolder.h"
#include "engine/Text.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::TempDir;

// CR LF counts as one line end, and a line end at the very end opens no further line: "a\r\n" is
// one line, "\r\n" is one empty line and "" is none.
TEST(SplitLines, LineEndRules) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR ends two lines
      {"a\0b", {"a"}},
      {"", {}},
      {"\r\n", {""}},
      {"  a \t", {"  a \t"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.bytes), c.lines);
  // The length is passed because a std::string built from a bare literal stops at the NUL; only
  // this way do the bytes after it reach SplitLines.
  EXPECT_EQ(SplitLines(std::string("a\0b", 3)), std::vector<std::string>{"a"});
}

// The key ends at the first equals sign, so "a=b=c" gives "b=c". Of two keys differing only in
// case the first line wins, and a line without an equals sign reads like a missing key.
TEST(LineList, ValueLookup) {
  LineList list({"novalue", "=empty name", "Key=first", "key=second", "a=b=c", "404=404 Not Found"});
  EXPECT_EQ(list.Value("KEY"), "first");
  EXPECT_EQ(list.Value("a"), "b=c");
  EXPECT_EQ(list.Value(""), "empty name");
  EXPECT_EQ(list.Value("novalue"), "");
  EXPECT_EQ(list.Value("404"), "404 Not Found");
  EXPECT_EQ(list.Value("missing"), "");
}

TEST(LineList, SaveWritesCrLfAfterEveryLineAndLoadReadsBack) {
  TempDir dir;
  LineList list({"one", "", "three"});
  list.SaveToFile(dir.File("out.txt"));
  EXPECT_EQ(test::ReadFile(dir.File("out.txt")), "one\r\n\r\nthree\r\n");
  LineList back;
  back.LoadFromFile(dir.File("out.txt"));
  EXPECT_EQ(back.Lines(), list.Lines());

  // A list without lines must give a file of zero bytes, not a single CR LF.
  LineList().SaveToFile(dir.File("empty.txt"));
  EXPECT_EQ(test::ReadFile(dir.File("empty.txt")), "");
}

TEST(LineList, FileErrorsCarryTheirTexts) {
  TempDir dir;
  LineList list;
  try {
    list.LoadFromFile(dir.File("missing.cfg"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.File("missing.cfg"));
  }
  try {
    list.SaveToFile(dir.File("no/such/folder.txt"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + dir.File("no/such/folder.txt"));
  }
  EXPECT_THROW(list.LoadFromFile(dir.Path()), Error);  // a folder
}

TEST(LineList, ShortWriteIsAStreamWriteError) {
  try {
    // Opening /dev/full succeeds but writing to it fails for lack of space, so this reaches the
    // write error and not the "Cannot create file" one.
    WriteWholeFile("/dev/full", "data");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}

// A write that fails half way (here: the file-size limit, as a full disk
// would) leaves the old file whole, and no temporary file behind.
TEST(WriteWholeFile, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.Write("results.txt", "old results\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the file-size limit raises SIGXFSZ, which would kill the child; with the signal
    // ignored, the write fails with an error code instead.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      4096, 4096
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteWholeFile(path, std::string(100000, 'x'));
    } catch (const Error&) {
      // Leaving by _exit keeps the child from running the rest of the test program; 3 tells the
      // parent that the Error was thrown, 0 that the write went through.
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(test::ReadFile(path), "old results\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // A complete write replaces the file and keeps its mode; through a link, the link stays.
  ASSERT_EQ(symlink(path.c_str(), dir.File("link.txt").c_str()), 0);
  WriteWholeFile(dir.File("link.txt"), "new\r\n");
  EXPECT_EQ(test::ReadFile(path), "new\r\n");
  struct stat info {};
  // lstat looks at the link itself, while the stat below looks at the file it points to.
  ASSERT_EQ(lstat(dir.File("link.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(EscapeForTerminal, ShowsControlBytesAndBrokenUtf8Escaped) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain /a?b=1", "plain /a?b=1"},
      {"bell\x07 esc\x1b[2J del\x7f", "bell\\x07 esc\\x1b[2J del\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},  // valid UTF-8 stays
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b"
       "2J"},                                      // a C1 control character
      {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},  // not UTF-8
      {"overlong \xc0\xaf, surrogate \xed\xa0\x80", "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeForTerminal(c.text), c.shown) << c.shown;
}

TEST(StrToInt, AcceptedForms) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"4", 4},
               {"  7", 7},
               {"+9", 9},
               {"-3", -3},
               {"$A", 10},
               {"$ff", 255},
               {"-$10", -16},
               {"2147483647", INT32_MAX},
               {"-2147483648", INT32_MIN},
               {"257", 257}};
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusedFormsNameTheText) {
  // Leading blanks are accepted but a leading tab or a trailing blank is not, and hex needs "$",
  // not "0x".
  for (const char* text :
       {"", " ", "4 ", "x", "1.5", "2147483648", "-2147483649", "$", "$G", "0x10", "+", "\t4"}) {
    try {
      StrToInt(text);
      FAIL() << text;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(CompareText, IgnoresCaseAndOrdersAsText) {
  EXPECT_EQ(CompareText("Asp.txt", "ASP.TXT"), 0);
  EXPECT_EQ(CompareText("abc", "abc"), 0);
  EXPECT_LT(CompareText("10.0.0.5", "9.1.1.1"), 0);
  // Digits compare as characters, not as numbers: at the last part "1" sorts before "9", so .10
  // comes ahead of .9.
  EXPECT_LT(CompareText("192.168.0.10", "192.168.0.9"), 0);
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_GT(CompareText("b", "A"), 0);
  // Keys order as the comparison does.
  EXPECT_LT(CollationKey("a"), CollationKey("B"));
  EXPECT_EQ(CollationKey("Hello"), CollationKey("hELLO"));
}

// The last character decides: "e" sorts after "." and gets a dot, while "-" sorts just before it
// and "." equals it, so both stay as they are.
TEST(DisplayErrorText, AddsADotAfterCharactersSortingAfterIt) {
  EXPECT_EQ(DisplayErrorText("Invalid file format."), "Invalid file format.");
  EXPECT_EQ(DisplayErrorText("File not found"), "File not found.");
  EXPECT_EQ(DisplayErrorText("'' is not a valid integer value"), "'' is not a valid integer value.");
  EXPECT_EQ(DisplayErrorText("ends with -"), "ends with -");
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  // The folder already ends in a slash, so the bare file name can be appended directly.
  EXPECT_TRUE(std::filesystem::is_regular_file(
      folder + std::filesystem::path(program_invocation_name).filename().string()));
}

}  // namespace
}  // namespace tervane
