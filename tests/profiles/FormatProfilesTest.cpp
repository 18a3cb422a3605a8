/*
 * Checks how field profiles, the .fmt files under a program folder's Conf, are listed, found and
 * turned into a FieldMap of seven positions. Most tests build a small Conf tree in a temporary
 * folder; loads there go through Load, which starts from recognisable old positions so that a kept
 * value can be told from a newly read one. The last test instead reads the profiles in the source
 * tree's data folder and applies each plain one to a sample log line.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/FieldToolkit.h"
#include "engine/LogFormat.h"
#include "profiles/FormatProfiles.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Positions that no profile below uses, to tell new values from kept ones.
constexpr FieldMap kPrevious{101, 102, 103, 104, 105, 106, 107};

// Both parts matter together: after a failure the map still shows which positions were replaced
// before the error. An empty error means that nothing was thrown, not that a profile was found.
struct LoadResult {
  FieldMap map;
  std::optional<std::string> error;
};

// Loads entry from programDir starting from kPrevious.
LoadResult Load(const std::string& programDir, const std::string& entry) {
  LoadResult r{kPrevious, std::nullopt};
  try {
    // The map is passed by reference, so whatever was written to it before a throw stays visible
    // in the result.
    LoadProfile(programDir, entry, r.map);
  } catch (const Error& e) {
    r.error = e.what();
  }
  return r;
}

// The extension is taken from the path as spelled, then removed wherever it occurs in the file
// name: "a.fmtb.fmt" loses both ".fmt" and becomes "ab". A dot in a folder name is no extension.
// The mask must be exactly "*.fmt"; even "*.FMT" yields no name.
TEST(ProfileNameFromPath, StripsEveryOccurrenceOfTheFilesOwnExtension) {
  struct Case {
    std::string path;
    std::string mask;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"/opt/t/Conf/Nginx Default.fmt", "*.fmt", "Nginx Default"},
      {"/opt/t/Conf/NAME.FMT", "*.fmt", "NAME"},
      {"/opt/t/Conf/x.fmt.fmt", "*.fmt", "x"},
      {"/opt/t/Conf/a.fmtb.fmt", "*.fmt", "ab"},
      {"/opt/t/Conf/v1.2/plain", "*.fmt", "plain"},  // no extension: nothing removed
      {"/opt/t/Conf/sub/c.fmt", "*.fmt", "c"},
      {"/opt/t/Conf/a.fmt", "*.FMT", std::nullopt},  // only the profile walk lists names
      {"/opt/t/Conf/a.fmt", "*", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileNameFromPath(c.path, c.mask), c.name) << c.path;
}

// Within a folder names are ordered without regard to case, and a folder's own files come before
// those of its subfolders, hence A, b, x and then b, c from sub. Hidden folders are skipped. A
// folder called dir.fmt is not listed as a profile but is still walked, so it counts as a pump.
TEST(DiscoverProfiles, ListsNamesInWalkerOrder) {
  TempDir tmp;
  tmp.Write("Conf/b.fmt", "");
  tmp.Write("Conf/A.FMT", "");
  tmp.Write("Conf/x.fmt.fmt", "");
  tmp.Write("Conf/notes.txt", "");
  tmp.Write("Conf/sub/c.fmt", "");
  tmp.Write("Conf/sub/b.fmt", "");  // a second "b": duplicates stay
  tmp.Write("Conf/.hidden/d.fmt", "");
  fs::create_directories(tmp.File("Conf/dir.fmt"));
  int pumps = 0;
  EXPECT_EQ(DiscoverProfiles(tmp.Path(), [&pumps] { ++pumps; }),
            (std::vector<std::string>{"A", "b", "x", "b", "c"}));
  EXPECT_EQ(pumps, 3);  // Conf, Conf/dir.fmt, Conf/sub
}

TEST(DiscoverProfiles, NoConfFolderGivesAnEmptyList) {
  TempDir tmp;
  EXPECT_TRUE(DiscoverProfiles(tmp.Path()).empty());
}

// Keys are converted in the fixed order date, time, ip, method, request, version, status, whatever
// their order in the file. The first bad one throws, leaving earlier positions new and later ones
// old: with method=x the result is 1, 2, 3 followed by 104 to 107. A missing key reads as an empty
// value and fails the same way.
TEST(LoadProfile, ConvertsTheSevenKeysOrStopsAtTheFirstBadOne) {
  struct Case {
    std::string what;
    std::string content;
    FieldMap expected;
    std::optional<std::string> error;
  };
  // Holds six valid keys without date, so a case can put its own date line in front; a bad one
  // there fails first and leaves the whole map old. Its first seven characters are "time=2\n",
  // which substr(7) drops to make room for another time line.
  const std::string rest = "time=2\nip=3\nmethod=4\nrequest=5\nversion=6\nstatus=7\n";
  const Case cases[] = {
      {"all seven", "date=1\n" + rest, {1, 2, 3, 4, 5, 6, 7}, std::nullopt},
      {"CR LF, lone CR, any order, other lines",
       "status=7\r\n# comment\r\nname=x\rversion=6\r\n\r\nrequest=5\nmethod=4\nip=3\ntime=2\ndate=1",
       {1, 2, 3, 4, 5, 6, 7},
       std::nullopt},
      {"blank before the equals sign", "date =1\n" + rest, kPrevious, "'' is not a valid integer value"},
      {"blank after the equals sign", "date= 1\n" + rest, {1, 2, 3, 4, 5, 6, 7}, std::nullopt},
      {"blank after the digits", "date=1 \n" + rest, kPrevious, "'1 ' is not a valid integer value"},
      {"hex and sign",
       "date=$A\ntime=+2\nip=3\nmethod=$04\nrequest=5\nversion=6\nstatus=$FF",
       {10, 2, 3, 4, 5, 6, 255},
       std::nullopt},
      {"a field number below 1",
       "date=1\ntime=2\nip=0\nmethod=4\nrequest=5\nversion=6\nstatus=7",
       {1, 2, 103, 104, 105, 106, 107},
       "P.fmt: ip=0 is not a field number from 1 to 255"},
      {"a field number above 255",
       "date=1\ntime=-3\n" + rest.substr(7),
       {1, 102, 103, 104, 105, 106, 107},
       "P.fmt: time=-3 is not a field number from 1 to 255"},
      {"beyond 8 bits", "date=257\n" + rest, kPrevious,
       "P.fmt: date=257 is not a field number from 1 to 255"},
      {"first of two lines wins",
       "date=1\ndate=9\n" + rest + "status=9\n",
       {1, 2, 3, 4, 5, 6, 7},
       std::nullopt},
      {"keys in capitals",
       "DATE=1\nTime=2\nIP=3\nMethod=4\nREQUEST=5\nVersion=6\nSTATUS=7",
       {1, 2, 3, 4, 5, 6, 7},
       std::nullopt},
      {"bad value in the middle",
       "date=1\ntime=2\nip=3\nmethod=x\nrequest=5\nversion=6\nstatus=7",
       {1, 2, 3, 104, 105, 106, 107},
       "'x' is not a valid integer value"},
      {"missing last key",
       "date=1\ntime=2\nip=3\nmethod=4\nrequest=5\nversion=6\n",
       {1, 2, 3, 4, 5, 6, 107},
       "'' is not a valid integer value"},
      {"empty value", "date=\n" + rest, kPrevious, "'' is not a valid integer value"},
      {"out of 32-bit range", "date=2147483648\n" + rest, kPrevious,
       "'2147483648' is not a valid integer value"},
      {"second equals sign belongs to the value", "date==1\n" + rest, kPrevious,
       "'=1' is not a valid integer value"},
      {"NUL ends the text",
       std::string("date=1\ntime=2\0ip=3", 18),
       {1, 2, 103, 104, 105, 106, 107},
       "'' is not a valid integer value"},
      {"empty file", "", kPrevious, "'' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    tmp.Write("Conf/P.fmt", c.content);
    const LoadResult r = Load(tmp.Path(), "P");
    EXPECT_EQ(r.map, c.expected);
    // Range errors name the profile file: "P.fmt" stands for its path.
    std::optional<std::string> error = c.error;
    // The folder of this case is only known here, so the full path is put in front of the expected
    // text. Calling rfind with position 0 tests for a prefix.
    if (error && error->rfind("P.fmt: ", 0) == 0) error = tmp.File("Conf/") + *error;
    EXPECT_EQ(r.error, error);
  }
}

// A profile that can't be found is not an error: the load returns quietly and the map keeps its
// old positions. Being listed is not enough, since loading looks for the entry plus ".fmt"
// directly in Conf.
TEST(LoadProfile, WithoutAProfileFileNothingChanges) {
  TempDir tmp;
  const std::string good = "date=1\ntime=2\nip=3\nmethod=4\nrequest=5\nversion=6\nstatus=7\n";
  tmp.Write("Conf/sub/InSub.fmt", good);  // listed by the walk, but not directly in Conf
  tmp.Write("Conf/Twice.fmt.fmt", good);  // listed as "Twice", which names Twice.fmt
  tmp.Write("Conf/NoExt", good);
  fs::create_directories(tmp.File("Conf/Folder.fmt"));  // a folder is no file
  for (const char* entry : {"Missing", "InSub", "Twice", "NoExt", "Folder", "", "../Conf/Missing"}) {
    SCOPED_TRACE(entry);
    const LoadResult r = Load(tmp.Path(), entry);
    EXPECT_EQ(r.map, kPrevious);
    EXPECT_FALSE(r.error);
  }
  TempDir noConf;
  EXPECT_EQ(Load(noConf.Path(), "Missing").map, kPrevious);
}

// An exact match wins; otherwise case is ignored, and among several candidates the one first in
// byte order is taken. Capitals sort before small letters, so "exact" finds EXACT.fmt, not
// Exact.fmt. The whole name must match: "Uppe" and "Upperx" find nothing.
TEST(FindProfileFile, FallsBackToTheSameNameInAnotherCase) {
  TempDir tmp;
  for (const char* name :
       {"Upper.FMT", "lower.fmt", "Exact.fmt", "EXACT.fmt", "Both.Fmt", "BOTH.FMT", "Dup.FMT"})
    tmp.Write(std::string("Conf/") + name, "");
  // This folder matches "dup" exactly, yet the search must pass over it and go on to Dup.FMT.
  fs::create_directories(tmp.File("Conf/dup.fmt"));  // a folder never counts
  // A link to a file counts as a file, and the path returned is that of the link, not of its
  // target.
  fs::create_symlink(tmp.File("Conf/lower.fmt"), tmp.File("Conf/Linked.FMT"));
  const std::string conf = tmp.File("Conf/");
  struct Case {
    std::string entry;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"Upper", conf + "Upper.FMT"}, {"UPPER", conf + "Upper.FMT"}, {"LOWER", conf + "lower.fmt"},
      {"Exact", conf + "Exact.fmt"}, {"EXACT", conf + "EXACT.fmt"}, {"exact", conf + "EXACT.fmt"},
      {"both", conf + "BOTH.FMT"},   {"dup", conf + "Dup.FMT"},     {"linked", conf + "Linked.FMT"},
      {"Upperx", std::nullopt},      {"Uppe", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindProfileFile(tmp.Path(), c.entry), c.file) << c.entry;

  // Loading must use the same fallback; without it Web.FMT would go unnoticed and the old
  // positions would remain.
  tmp.Write("Conf/Web.FMT", "date=1\ntime=2\nip=3\nmethod=4\nrequest=5\nversion=6\nstatus=7\n");
  EXPECT_EQ(Load(tmp.Path(), "Web").map, (FieldMap{1, 2, 3, 4, 5, 6, 7}));
}

// Unlike a missing profile, one that exists but can't be read must be reported.
TEST(LoadProfile, AnUnreadableFileFailsAndChangesNothing) {
  TempDir tmp;
  std::string path = tmp.File("Conf/Locked.fmt");
  if (geteuid() != 0) {
    tmp.Write("Conf/Locked.fmt", "date=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
  } else {
    // Root reads any file whatever its mode; this one opens but fails to read.
    fs::create_directories(tmp.File("Conf"));
    fs::create_symlink("/proc/self/mem", path);
  }
  const LoadResult r = Load(tmp.Path(), "Locked");
  EXPECT_EQ(r.error, "Cannot open file " + path);
  EXPECT_EQ(r.map, kPrevious);
}

// Every shipped profile, with a line of its format and the seven fields it
// must pick out of that line.
struct ShippedProfile {
  std::string line;
  // Fields are cut at single blanks only, so brackets and quotes stay attached. The bracketed
  // timestamp falls into two pieces, and the time field receives the zone part, "-0700]".
  std::string date, time, ip, method, request, version, status;
};

const std::map<std::string, ShippedProfile>& ShippedProfiles() {
  static const std::map<std::string, ShippedProfile> profiles = {
      {"Combined Log Format",
       {R"~(203.0.113.7 - frank [10/Oct/2026:13:55:36 -0700] "GET /apache_pb.gif HTTP/1.0" 200 2326 )~"
        R"~("http://www.example.com/start.html" "Mozilla/5.0 (X11; Linux x86_64)")~",
        "[10/Oct/2026:13:55:36", "-0700]", "203.0.113.7", "\"GET", "/apache_pb.gif", "HTTP/1.0\"", "200"}},
  };
  return profiles;
}

TEST(ShippedProfiles, EachPicksTheSevenFieldsOfItsFormat) {
  const std::string dataDir = std::string(TERVANE_SOURCE_DIR) + "/data/";
  std::vector<std::string> shipped;
  // Profiles with a format string, JSON keys or W3C layouts are read by
  // LogFormat; ShippedFormatsTest holds their lines.
  for (const auto& entry : fs::directory_iterator(dataDir + "Conf")) {
    LineList content;
    content.LoadFromFile(entry.path().string());
    if (LogFormat::IsRich(content)) continue;
    if (auto name = ProfileNameFromPath(entry.path().string(), "*.fmt")) shipped.push_back(*name);
  }
  // A directory is iterated in no particular order, while the std::map of samples yields its names
  // sorted; both lists need the same order to be compared.
  std::sort(shipped.begin(), shipped.end());
  std::vector<std::string> described;
  for (const auto& [name, profile] : ShippedProfiles()) described.push_back(name);
  EXPECT_EQ(shipped, described) << "every shipped profile needs a sample line here, and the other way round";
  EXPECT_FALSE(fs::exists(dataDir + "Conf/Common Log Format.fmt")) << "the default needs no file";

  for (const auto& [name, p] : ShippedProfiles()) {
    SCOPED_TRACE(name);
    // Zero lies outside the valid range of 1 to 255, so a position still at 0 shows that the
    // profile was not found, which LoadProfile doesn't report by throwing.
    FieldMap map{0, 0, 0, 0, 0, 0, 0};
    ASSERT_NO_THROW(LoadProfile(dataDir, name, map));
    auto field = [&](int32_t position) { return ExtractField(p.line, ' ', FieldMap::Field(position)); };
    EXPECT_EQ(field(map.date), p.date);
    EXPECT_EQ(field(map.time), p.time);
    EXPECT_EQ(field(map.ip), p.ip);
    EXPECT_EQ(field(map.method), p.method);
    EXPECT_EQ(field(map.request), p.request);
    EXPECT_EQ(field(map.version), p.version);
    EXPECT_EQ(field(map.status), p.status);
    EXPECT_FALSE(IsMalformedAddress(field(map.ip))) << "the scan's format check would refuse this profile";
  }
}

}  // namespace
}  // namespace tervane
