/*
 * These tests pin down how TTreeScanner walks a folder tree, by building small trees in a
 * temporary folder and comparing the events it raises with exact lists. A Recorder is attached to
 * the scanner's handlers, the start folder and mask are set, StartSearch runs the walk, and the
 * recorded events are checked afterwards. Event order matters as much as content, because handlers
 * read the current path and size from the scanner itself. Some cases need a file system that tells
 * upper from lower case and supports symbolic links, pipes and sparse files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "profiles/TreeScan.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// One event as the walker raised it. "pump" marks a ProcessMessages call.
struct Event {
  std::string kind;
  std::string path;
  int32_t size = 0;
  // Lets whole event lists be compared in one check, covering kind, path, size and order together.
  bool operator==(const Event&) const = default;
};

// Used by the test framework to print events readably when two lists differ.
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.kind << " " << e.path << " " << e.size << "}";
}

// Records every event; paths are shown with the given prefix replaced by
// "R/" so that expectations read like the tree they describe.
struct Recorder {
  // The prefix should end in a slash, because Short puts "R/" in its place.
  explicit Recorder(std::string rootPrefix) : prefix(std::move(rootPrefix)) {}

  std::string prefix;
  std::vector<Event> events;
  // Stays true only if SearchInProgress was set during every recorded folder and file event. It is
  // also true when there were none, so it means something only next to a check of the events.
  bool inProgressSeen = true;

  // rfind with position 0 tests just the start of the path. A path that doesn't begin with the
  // prefix is returned unchanged.
  std::string Short(const std::string& path) const {
    return path.rfind(prefix, 0) == 0 ? "R/" + path.substr(prefix.size()) : path;
  }
  // The handlers keep a pointer to this recorder, so it must stay where it is and outlive the
  // search. A test that wants its own handler sets it after this call, which replaces that one
  // handler and leaves the others recording.
  void Attach(TTreeScanner& s) {
    auto record = [this](const char* kind) {
      return [this, kind](TTreeScanner& sender) {
        events.push_back({kind, Short(sender.FileFound), sender.FileSize});
        inProgressSeen = inProgressSeen && sender.SearchInProgress;
      };
    };
    s.OnDirectoryFound = record("dir");
    s.OnFileFound = record("file");
    s.OnDirectoryDone = record("done");
    s.ProcessMessages = [this] { events.push_back({"pump", "", 0}); };
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const Event& e : events)
      if (e.kind == "file") out.push_back(e.path);
    return out;
  }
};

// Runs the body with the process's current directory set to dir.
template <typename Body>
void InDirectory(const std::string& dir, Body body) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  try {
    body();
  } catch (...) {
    fs::current_path(saved);
    throw;
  }
  fs::current_path(saved);
}

// R: a.fmt (1 byte), b.fmt (2 bytes), s1/c.fmt (3 bytes), s2/ (empty).
void MakeSampleTree(const TempDir& tmp) {
  tmp.Write("R/a.fmt", "a");
  tmp.Write("R/b.fmt", "bb");
  tmp.Write("R/s1/c.fmt", "ccc");
  fs::create_directories(tmp.File("R/s2"));
}

TEST(TreeScanner, StartsWithTheDescribedDefaults) {
  TTreeScanner s;
  EXPECT_TRUE(s.Recursive);
  EXPECT_FALSE(s.SearchInProgress);
  EXPECT_EQ(s.FileSize, 0);
  EXPECT_TRUE(s.FileFound.empty() && s.InitialDirectory.empty() && s.FileMask.empty());
  EXPECT_FALSE(s.OnFileFound || s.OnDirectoryFound || s.OnDirectoryDone || s.ProcessMessages);
}

TEST(TreeScanner, RaisesEventsInTheDocumentedOrder) {
  TempDir tmp;
  MakeSampleTree(tmp);
  // FileFound keeps its last value when a folder is finished, while the size is back to 0. So the
  // done event of s1 shows R/s1/c.fmt, and R/s2/ is done twice: once for s2 itself and once for
  // the root, which ends last.
  const std::vector<Event> recursive = {
      {"pump", "", 0}, {"dir", "R/", 0},    {"file", "R/a.fmt", 1},    {"file", "R/b.fmt", 2},
      {"pump", "", 0}, {"dir", "R/s1/", 0}, {"file", "R/s1/c.fmt", 3}, {"done", "R/s1/c.fmt", 0},
      {"pump", "", 0}, {"dir", "R/s2/", 0}, {"done", "R/s2/", 0},      {"done", "R/s2/", 0},
  };
  // Without recursion the subfolders are still named by a dir event, but they get no pump and no
  // done of their own; the single done is the root's.
  const std::vector<Event> flat = {
      {"pump", "", 0},     {"dir", "R/", 0},    {"file", "R/a.fmt", 1}, {"file", "R/b.fmt", 2},
      {"dir", "R/s1/", 0}, {"dir", "R/s2/", 0}, {"done", "R/s2/", 0},
  };
  struct Case {
    std::string start;
    bool recursive;
    const std::vector<Event>* expected;
  };
  const std::string root = tmp.File("R");
  // A start folder with or without a closing slash must give the same events, and InitialDirectory
  // ends up with the slash in both cases.
  for (const Case& c : {Case{root, true, &recursive}, Case{root + "/", true, &recursive},
                        Case{root, false, &flat}, Case{root + "/", false, &flat}}) {
    SCOPED_TRACE(c.start + (c.recursive ? " recursive" : " flat"));
    TTreeScanner s;
    Recorder rec{root + "/"};
    rec.Attach(s);
    s.InitialDirectory = c.start;
    s.FileMask = "*.fmt";
    s.Recursive = c.recursive;
    s.StartSearch();
    EXPECT_EQ(rec.events, *c.expected);
    EXPECT_EQ(s.InitialDirectory, root + "/");
    EXPECT_TRUE(rec.inProgressSeen);
    EXPECT_FALSE(s.SearchInProgress);
    EXPECT_EQ(s.FileSize, 0);
  }
}

TEST(TreeScanner, RecursiveIsReadAfreshForEverySubDirectory) {
  TempDir tmp;
  MakeSampleTree(tmp);
  TTreeScanner s;
  Recorder rec{tmp.File("R/")};
  rec.Attach(s);
  // Replaces the recorder's own handler, so it has to record the event itself.
  s.OnDirectoryFound = [&rec](TTreeScanner& sender) {
    rec.events.push_back({"dir", rec.Short(sender.FileFound), 0});
    // Switched off while s1 is being visited: s1 is still completed, and the change takes effect
    // when the root comes to s2.
    if (sender.FileFound == rec.prefix + "s1/") sender.Recursive = false;
  };
  s.InitialDirectory = tmp.File("R");
  s.FileMask = "*.fmt";
  s.StartSearch();
  // s2 is named but no longer entered: no pump and no visit of its own.
  const std::vector<Event> expected = {
      {"pump", "", 0},     {"dir", "R/", 0},     {"file", "R/a.fmt", 1},    {"file", "R/b.fmt", 2},
      {"pump", "", 0},     {"dir", "R/s1/", 0},  {"file", "R/s1/c.fmt", 3}, {"done", "R/s1/c.fmt", 0},
      {"dir", "R/s2/", 0}, {"done", "R/s2/", 0},
  };
  EXPECT_EQ(rec.events, expected);
}

TEST(TreeScanner, ReportsWhatTheAttributeAndMaskRulesLetThrough) {
  TempDir tmp;
  tmp.Write("R/.hidden/inside.fmt", "x");  // hidden folder: neither reported nor entered
  tmp.Write("R/.dot.fmt", "x");            // hidden file: reported
  tmp.Write("R/UPPER.FMT", "x");           // the mask ignores case
  tmp.Write("R/notes.txt", "x");
  tmp.Write("R/a.fmt.bak", "x");
  tmp.Write("R/sub/deep.fmt", "x");
  fs::create_directories(tmp.File("R/dir.fmt"));  // a folder named like a profile is no file
  const std::string target = tmp.Write("elsewhere/target.txt", "12345");
  fs::create_symlink(target, tmp.File("R/link.fmt"));                 // followed: target's size
  fs::create_symlink(tmp.File("nowhere"), tmp.File("R/broken.fmt"));  // dangling: left out
  fs::create_directory_symlink(tmp.File("R"), tmp.File("R/loop"));    // would never end if entered
  ASSERT_EQ(mkfifo(tmp.File("R/pipe.fmt").c_str(), 0600), 0);         // opening it would block

  for (bool recursive : {true, false}) {
    SCOPED_TRACE(recursive ? "recursive" : "flat");
    TTreeScanner s;
    Recorder rec{tmp.File("R/")};
    rec.Attach(s);
    s.InitialDirectory = tmp.File("R");
    s.FileMask = "*.fmt";
    s.Recursive = recursive;
    s.StartSearch();
    // Order ignores case, so link comes before UPPER; plain byte order would put it after. Files
    // of the subfolder follow those of the root.
    std::vector<std::string> expectedFiles = {"R/.dot.fmt", "R/link.fmt", "R/UPPER.FMT"};
    if (recursive) expectedFiles.push_back("R/sub/deep.fmt");
    EXPECT_EQ(rec.Files(), expectedFiles);
    std::vector<std::string> dirs;
    for (const Event& e : rec.events) {
      if (e.kind == "dir") dirs.push_back(e.path);
    }
    // The same in both modes, since direct subfolders are named even in a flat search. The hidden
    // folder and the link R/loop must be missing.
    EXPECT_EQ(dirs, (std::vector<std::string>{"R/", "R/dir.fmt/", "R/sub/"}));
    for (const Event& e : rec.events) {
      if (e.path == "R/link.fmt") {
        // The five bytes of the target's text "12345", not the size of the link itself.
        EXPECT_EQ(e.size, 5);
      }
    }
  }
}

TEST(TreeScanner, SortsFilesAndFoldersByCaseInsensitivePath) {
  TempDir tmp;
  tmp.Write("R/c.fmt", "");
  tmp.Write("R/B.fmt", "");
  tmp.Write("R/a.fmt", "");
  tmp.Write("R/X.fmt", "");  // equal to x.fmt without regard to case: only one is kept,
  tmp.Write("R/x.fmt", "");  // the first in byte order
  tmp.Write("R/Sub2/f.fmt", "");
  tmp.Write("R/sub1/f.fmt", "");
  TTreeScanner s;
  Recorder rec{tmp.File("R/")};
  rec.Attach(s);
  s.InitialDirectory = tmp.File("R");
  s.FileMask = "*";
  s.StartSearch();
  // X.fmt comes before sub1/f.fmt although s sorts before x, because a folder's own files are
  // reported before its subfolders are entered.
  EXPECT_EQ(rec.Files(), (std::vector<std::string>{"R/a.fmt", "R/B.fmt", "R/c.fmt", "R/X.fmt", "R/sub1/f.fmt",
                                                   "R/Sub2/f.fmt"}));
}

TEST(TreeScanner, MatchesMasksWithStarAndQuestionMarkIgnoringCase) {
  struct Case {
    std::string name;
    std::string mask;
    bool matches;
  };
  // A star may match nothing, as in .fmt against *.fmt. For abcbc against a*bc it must give up its
  // first match and take in "bc" so that the end fits. The last row has about 82 billion ways to
  // place its six a's among 200, so a matcher that tried them all would practically never finish.
  const Case cases[] = {
      {"a.fmt", "*.fmt", true},     {"A.FMT", "*.fmt", true},
      {"a.fmt", "*.FMT", true},     {"a.fmtx", "*.fmt", false},
      {"a.fm", "*.fmt", false},     {".fmt", "*.fmt", true},
      {"a.fmt.fmt", "*.fmt", true}, {"ab.fmt", "?.fmt", false},
      {"a.fmt", "?.fmt", true},     {"a.fmt", "", false},
      {"abc", "*", true},           {"abc", "a*c", true},
      {"abcbc", "a*bc", true},      {"abcb", "a*bc", false},
      {"a.fmt", "a.fmt*", true},    {std::string(200, 'a'), "*a*a*a*a*a*a*b", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TTreeScanner::MatchesMask(c.name, c.mask), c.matches) << c.name << " vs " << c.mask;
}

TEST(TreeScanner, AnEmptyMaskReportsFoldersButNoFiles) {
  TempDir tmp;
  MakeSampleTree(tmp);
  TTreeScanner s;
  Recorder rec{tmp.File("R/")};
  rec.Attach(s);
  s.InitialDirectory = tmp.File("R");
  s.StartSearch();
  EXPECT_TRUE(rec.Files().empty());
  // Three folders are visited, R, s1 and s2, with three events each.
  EXPECT_EQ(rec.events.size(), 9u);  // three pumps, three dir, three done
}

TEST(TreeScanner, AMissingStartFolderRaisesOnlyItsTwoEvents) {
  TempDir tmp;
  TTreeScanner s;
  // The whole temporary folder stands for R/ here, as the start folder itself doesn't exist.
  Recorder rec{tmp.Path()};
  rec.Attach(s);
  s.InitialDirectory = tmp.File("missing");
  s.FileMask = "*";
  s.StartSearch();
  EXPECT_EQ(rec.events,
            (std::vector<Event>{{"pump", "", 0}, {"dir", "R/missing/", 0}, {"done", "R/missing/", 0}}));
}

TEST(TreeScanner, EmptyAndRelativeStartFoldersFollowTheCurrentDirectory) {
  TempDir tmp;
  MakeSampleTree(tmp);
  // The system reports the current directory with symbolic links resolved, so the expected path
  // must be resolved too, or it would differ where the temporary folder is reached through a link.
  const std::string cwd = fs::canonical(tmp.File("R")).string() + "/";
  InDirectory(tmp.File("R"), [&] {
    TTreeScanner s;
    Recorder rec{cwd};
    rec.Attach(s);
    s.FileMask = "a.fmt";
    s.Recursive = false;
    s.StartSearch();
    EXPECT_EQ(s.InitialDirectory, cwd);
    EXPECT_EQ(rec.Files(), std::vector<std::string>{"R/a.fmt"});
  });
  InDirectory(tmp.Path(), [&] {
    TTreeScanner s;
    // A relative start folder gives relative paths that already begin with R/, so no prefix has to
    // be replaced.
    Recorder rec{"unused"};
    rec.Attach(s);
    s.InitialDirectory = "R";
    s.FileMask = "*.fmt";
    s.StartSearch();
    EXPECT_EQ(s.InitialDirectory, "R/");
    EXPECT_EQ(rec.Files(), (std::vector<std::string>{"R/a.fmt", "R/b.fmt", "R/s1/c.fmt"}));
  });
}

TEST(TreeScanner, TheRootFolderIsUsedUnchanged) {
  TTreeScanner s;
  s.InitialDirectory = "/";
  s.FileMask = "";  // nothing to report: only the start folder's own events matter
  // Keeps the test from walking the machine's entire file system.
  s.Recursive = false;
  std::string first;
  s.OnDirectoryFound = [&first](TTreeScanner& sender) {
    // Folders below the root raise this event too, so just the first path is kept.
    if (first.empty()) first = sender.FileFound;
  };
  s.StartSearch();
  EXPECT_EQ(s.InitialDirectory, "/");
  EXPECT_EQ(first, "/");
}

TEST(TreeScanner, FileSizeIsTheLow32BitsAsASignedNumber) {
  TempDir tmp;
  struct Case {
    const char* name;
    off_t size;
    int32_t expected;
  };
  // 5,000,000,000 - 4,294,967,296 = 705,032,704. 3,000,000,000 doesn't fit a signed 32-bit number,
  // so the same subtraction gives -1,294,967,296.
  const Case cases[] = {
      {"a.fmt", 5'000'000'000LL, 705'032'704}, {"b.fmt", 3'000'000'000LL, -1'294'967'296}, {"c.fmt", 0, 0}};
  for (const Case& c : cases) {
    tmp.Write(std::string("R/") + c.name, "");
    ASSERT_EQ(truncate(tmp.File(std::string("R/") + c.name).c_str(), c.size), 0);  // sparse
  }
  TTreeScanner s;
  Recorder rec{tmp.File("R/")};
  rec.Attach(s);
  s.InitialDirectory = tmp.File("R");
  s.FileMask = "*.fmt";
  s.StartSearch();
  std::vector<int32_t> sizes;
  for (const Event& e : rec.events)
    if (e.kind == "file") sizes.push_back(e.size);
  // Relies on the names a, b and c sorting in the order of the table.
  EXPECT_EQ(sizes, (std::vector<int32_t>{cases[0].expected, cases[1].expected, cases[2].expected}));
}

TEST(TreeScanner, AHandlerExceptionEndsTheWalkAndReachesTheCaller) {
  TempDir tmp;
  MakeSampleTree(tmp);
  TTreeScanner s;
  int files = 0;
  s.OnFileFound = [&files](TTreeScanner&) {
    ++files;
    throw std::runtime_error("stop");
  };
  s.InitialDirectory = tmp.File("R");
  s.FileMask = "*.fmt";
  EXPECT_THROW(s.StartSearch(), std::runtime_error);
  // The first file, a.fmt, throws, so b.fmt must not be reported any more.
  EXPECT_EQ(files, 1);
  // The flag has to be cleared when the walk is left by an exception as well.
  EXPECT_FALSE(s.SearchInProgress);
}

}  // namespace
}  // namespace tervane
