// Building the signature sets from containers in a temporary program folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/FieldToolkit.h"
#include "signatures/DataFile.h"
#include "signatures/DataFileWriter.h"
#include "signatures/ExpressionSet.h"
#include "signatures/SignatureSets.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

// The values follow the field order known, pattern, default. The first two differ, so using the
// wrong one fails.
const ContainerKeys kKeys = {"K123456789abcde!", "P123456789abcde?", "D123456789abcdefghijklmnopqr~"};

class ProgramFolder {
 public:
  const std::string& Dir() const { return dir_.Path(); }

  // Writes a container; records are (name, payload) with second name "ce".
  void Write(const char* container, const std::string& key,
             const std::vector<std::pair<std::string, std::string>>& records,
             const std::vector<TEntryHeader>& rawTail = {}) const {
    TDataFileWriter writer(key);
    for (const auto& [name, payload] : records) writer.Add(name, "ce", payload);
    // Raw headers go in last, with no payload, so a damaged one lies behind all the good records.
    for (const TEntryHeader& h : rawTail) writer.AddRaw(h, "");
    writer.SaveToFile(Dir() + container);
  }

 private:
  TempDir dir_;
};

// "/" followed by the entry name: a path line unique to the entry.
std::string Path(std::string_view entry) { return std::string("/").append(entry); }

// A header whose Tag is 0, which the loaders reject as an invalid format when they get to it.
TEntryHeader BadTag() {
  TEntryHeader h;
  h.Tag = 0;
  return h;
}

// Returns an empty string when nothing is thrown, so a missing error fails the comparison with the
// expected text. Lists filled by the action before it threw keep their contents for later checks.
std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// The outputs must be left as they were: the line "kept" is still there and the path set is still
// empty.
TEST(SignatureSets, AMissingContainerIsAnErrorAndNothingIsCreated) {
  ProgramFolder folder;
  LineList patterns(Lines{"kept"}), status;
  PathSet known;
  EXPECT_EQ(ErrorText([&] { LoadPatternSignatures(folder.Dir(), kKeys, patterns); }),
            "Cannot open file " + folder.Dir() + "Vorlish.dat");
  EXPECT_EQ(ErrorText([&] { LoadKnownPathSignatures(folder.Dir(), kKeys, known); }),
            "Cannot open file " + folder.Dir() + "Sigvault.dat");
  EXPECT_EQ(ErrorText([&] { ReadStatusTexts(folder.Dir(), kKeys, status); }),
            "Cannot open file " + folder.Dir() + "Sigvault.dat");
  EXPECT_EQ(patterns.Lines(), Lines{"kept"});
  EXPECT_TRUE(known.Empty());
  for (const char* name : {"Vorlish.dat", "Sigvault.dat"})
    EXPECT_FALSE(std::filesystem::exists(folder.Dir() + name)) << name;
}

// The order of the result comes from kPatternEntries, not from the container, and the loader
// appends to the list it is given.
TEST(SignatureSets, PatternEntriesAreReadInTableOrder) {
  ProgramFolder folder;
  // Stored in reverse, one entry left out, one stored twice, one foreign.
  std::vector<std::pair<std::string, std::string>> records = {{"foreign.txt", "never"}};
  for (auto it = kPatternEntries.rbegin(); it != kPatternEntries.rend(); ++it) {
    // A missing entry is no error; its lines are just absent from the result.
    if (*it == "encoded.txt") continue;
    records.emplace_back(std::string(*it),
                         std::string(*it) + "-1 Desc_A\r\n" + std::string(*it) + "-2 Desc_B\r\n");
  }
  // With two records of the same name the first one is read, so this text must not turn up.
  records.emplace_back("buffer.txt", "second copy");
  folder.Write("Vorlish.dat", kKeys.pattern, records);

  LineList patterns(Lines{"kept"});
  LoadPatternSignatures(folder.Dir(), kKeys, patterns);
  Lines expected = {"kept"};
  for (std::string_view entry : kPatternEntries) {
    if (entry == "encoded.txt") continue;
    expected.push_back(std::string(entry) + "-1 Desc_A");
    expected.push_back(std::string(entry) + "-2 Desc_B");
  }
  // Two built-in lines follow everything read from the container.
  expected.push_back("< Cross_Site_Scripting_Attack");
  expected.push_back("> Cross_Site_Scripting_Attack");
  EXPECT_EQ(patterns.Lines(), expected);
}

TEST(SignatureSets, KnownPathEntriesAreRead) {
  ProgramFolder folder;
  // The decoy is stored first, so a lookup that accepted a name merely starting with
  // "Winroots.ext" would find it before the real entry.
  std::vector<std::pair<std::string, std::string>> records = {{"Winroots.ext.txt", "/decoy"}};
  for (auto it = kKnownPathEntries.rbegin(); it != kKnownPathEntries.rend(); ++it)
    records.emplace_back(std::string(*it), Path(*it) + "\n");
  folder.Write("Sigvault.dat", kKeys.known, records);

  PathSet known;
  LoadKnownPathSignatures(folder.Dir(), kKeys, known);
  // Each entry holds one path unique to it, so the size shows that none was lost or read in
  // addition.
  EXPECT_EQ(known.Size(), kKnownPathEntries.size());
  for (std::string_view entry : kKnownPathEntries) EXPECT_TRUE(known.Contains(Path(entry))) << entry;
  EXPECT_TRUE(known.Contains("/Winroots.ext"));
  EXPECT_FALSE(known.Contains("/decoy"));  // "Winroots.ext.txt" is not read
}

// Fields are separated by single spaces, and two spaces in a row enclose an empty field. "/a  *"
// therefore splits into "/a", "" and "*" and is excluded, while " /a x *" splits into "", "/a",
// "x" and "*": its third field is "x", so its first field, the empty path, is kept. A fourth field
// changes nothing, as "/a x * y" shows. An empty line also yields the empty path.
TEST(SignatureSets, OnlyAThirdFieldOfExactlyStarExcludesAPath) {
  const struct {
    std::string line;
    std::vector<std::string> paths;
  } cases[] = {
      {"/a x *", {}},      {"/a x y", {"/a"}}, {"/a x", {"/a"}},
      {"/a", {"/a"}},      {"/a  *", {}},                          // empty field 2, field 3 "*"
      {"/a x **", {"/a"}}, {"/a x * y", {}},   {" /a x *", {""}},  // empty field 1; field 3 is "x"
      {"", {""}},          {"/A", {"/A"}},                         // letter case counts
      {"/a=b", {"/a=b"}},
  };
  ProgramFolder folder;
  for (const auto& c : cases) {
    folder.Write("Sigvault.dat", kKeys.known, {{"Common.txt", c.line + "\r\n"}});
    PathSet known;
    LoadKnownPathSignatures(folder.Dir(), kKeys, known);
    // The size is checked along with the members, so an extra path fails too.
    EXPECT_EQ(known.Size(), c.paths.size()) << "'" << c.line << "'";
    for (const std::string& path : c.paths) EXPECT_TRUE(known.Contains(path)) << "'" << c.line << "'";
  }
}

// The two keys are swapped, so each container is well formed but opens only with the key the
// loader must not use.
TEST(SignatureSets, EachContainerIsReadWithItsOwnKey) {
  ProgramFolder folder;
  folder.Write("Vorlish.dat", kKeys.known, {{"buffer.txt", "x Y"}});
  folder.Write("Sigvault.dat", kKeys.pattern, {{"Asp.txt", "/a"}});
  LineList patterns, status;
  PathSet known;
  EXPECT_EQ(ErrorText([&] { LoadPatternSignatures(folder.Dir(), kKeys, patterns); }), "Invalid file format.");
  EXPECT_EQ(ErrorText([&] { LoadKnownPathSignatures(folder.Dir(), kKeys, known); }), "Invalid file format.");
  EXPECT_EQ(ErrorText([&] { ReadStatusTexts(folder.Dir(), kKeys, status); }), "Invalid file format.");
  // The message alone is the same for both containers; the file is carried separately by the
  // Error.
  try {  // the error says which container
    LoadPatternSignatures(folder.Dir(), kKeys, patterns);
  } catch (const Error& e) {
    EXPECT_EQ(e.File(), folder.Dir() + "Vorlish.dat");
  }
}

// The loaders fill the caller's list as they go and don't undo it on an error, so a caller that
// catches the error still holds the entries read up to then.
TEST(SignatureSets, AnInvalidRecordStopsTheLoaderWithWhatCameBefore) {
  ProgramFolder folder;
  // buffer.txt and command.txt come before the damaged record; common1.txt
  // would be looked for past it.
  folder.Write("Vorlish.dat", kKeys.pattern, {{"buffer.txt", "b1 B\nb2 B"}, {"command.txt", "c1 C"}},
               {BadTag()});
  folder.Write("Sigvault.dat", kKeys.known, {{"Asp.txt", "/a x\n/b x *"}, {"Cfusion.txt", "/c"}}, {BadTag()});

  LineList patterns;
  PathSet known;
  EXPECT_EQ(ErrorText([&] { LoadPatternSignatures(folder.Dir(), kKeys, patterns); }), "Invalid file format.");
  // The built-in lines are added only after all entries were read, so their absence shows that the
  // loader stopped early.
  EXPECT_EQ(patterns.Lines(), (Lines{"b1 B", "b2 B", "c1 C"}));  // no built-in lines
  EXPECT_EQ(ErrorText([&] { LoadKnownPathSignatures(folder.Dir(), kKeys, known); }), "Invalid file format.");
  // Three lines were read, but "/b x *" is excluded by its third field, which leaves "/a" and
  // "/c".
  EXPECT_EQ(known.Size(), 2u);
  EXPECT_TRUE(known.Contains("/a") && known.Contains("/c"));
}

// Unlike the pattern loader, this one replaces the list: "old=line" goes even when the container
// has no status entry, and that is not an error.
TEST(SignatureSets, StatusTextsComeFromTheKnownContainer) {
  ProgramFolder folder;
  LineList status(Lines{"old=line"});
  folder.Write("Sigvault.dat", kKeys.known, {{"Asp.txt", "/a"}});
  ReadStatusTexts(folder.Dir(), kKeys, status);  // no entry: the list is emptied
  EXPECT_TRUE(status.Empty());
  folder.Write("Sigvault.dat", kKeys.known,
               {{"Asp.txt", "/a"}, {"CODREF.TXT", "200=OK\r\n404=Not Found\r\n"}});
  // The entry is stored in upper case and is still found. Its CRLF line ends are dropped, so the
  // value of 404 has no trailing CR.
  ReadStatusTexts(folder.Dir(), kKeys, status);
  EXPECT_EQ(status.Lines(), (Lines{"200=OK", "404=Not Found"}));
  EXPECT_EQ(status.Value("404"), "Not Found");
}

// The containers and keys the build ships must fit together.
TEST(SignatureSets, TheShippedContainersLoadWithTheShippedKeys) {
  const char* bin = std::getenv("TERVANE_BIN_DIR");
  if (!bin) GTEST_SKIP() << "TERVANE_BIN_DIR is not set";
  // The three files are copied into an empty folder, so the load can't depend on anything else in
  // the build folder.
  TempDir dir;
  for (const char* name : {"Keys.cfg", "Sigvault.dat", "Vorlish.dat"})
    std::filesystem::copy_file(std::string(bin) + "/" + name, dir.File(name));
  const ContainerKeys keys = LoadContainerKeys(dir.Path());
  LineList patterns, status;
  PathSet known;
  LoadPatternSignatures(dir.Path(), keys, patterns);
  LoadKnownPathSignatures(dir.Path(), keys, known);
  ReadStatusTexts(dir.Path(), keys, status);
  EXPECT_GE(patterns.Count(), 2u);
  EXPECT_GT(known.Size(), 0u);
  EXPECT_FALSE(status.Empty());
}

// The entry tables say what the scan reads; the ORDER files of the signature
// sources say what is packed. They must list the same entries in the same order.
TEST(SignatureSets, TheOrderFilesListExactlyTheEntriesTheScanReads) {
  // Reads an ORDER file the way packing does for comments and empty lines: both are left out, and
  // the remaining names keep their order.
  auto order = [](const char* folder) {
    LineList lines;
    lines.LoadFromFile(std::string(TERVANE_SOURCE_DIR) + "/data/signatures/" + folder + "/ORDER");
    Lines names;
    for (const std::string& line : lines.Lines())
      if (!line.empty() && line[0] != '#') names.push_back(line);
    return names;
  };
  Lines patterns(kPatternEntries.begin(), kPatternEntries.end());
  patterns.push_back(kExpressionEntry);  // the deep checks' rules, after the pattern loader's entries
  EXPECT_EQ(order("patterns"), patterns);
  Lines known(kKnownPathEntries.begin(), kKnownPathEntries.end());
  // The status texts are read separately from the known paths but packed in the same container, as
  // its last entry.
  known.push_back(kStatusTextsEntry);
  EXPECT_EQ(order("known"), known);
  // ScanReadsEntry depends on the container as well as the name: codref.txt counts in the known
  // container and not in the pattern one.
  for (const std::string& name : order("patterns")) EXPECT_TRUE(ScanReadsEntry(kPatternContainerName, name));
  EXPECT_FALSE(ScanReadsEntry(kPatternContainerName, "codref.txt"));
  EXPECT_TRUE(ScanReadsEntry(kKnownContainerName, "codref.txt"));
}

}  // namespace
}  // namespace tervane
