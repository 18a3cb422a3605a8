// Building the signature sets from containers in a temporary program folder.
#include "signatures/SignatureSets.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/FieldToolkit.h"
#include "signatures/DataFile.h"
#include "signatures/DataFileWriter.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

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
    for (const TEntryHeader& h : rawTail) writer.AddRaw(h, "");
    writer.SaveToFile(Dir() + container);
  }

 private:
  TempDir dir_;
};

// "/" followed by the entry name: a path line unique to the entry.
std::string Path(std::string_view entry) { return std::string("/").append(entry); }

TEntryHeader BadTag() {
  TEntryHeader h;
  h.Tag = 0;
  return h;
}

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(SignatureSets, MissingContainersAreCreatedEmptyAndGiveOnlyTheBuiltInLines) {
  ProgramFolder folder;
  LineList buffer, patterns, known;
  LoadHSClick(folder.Dir(), kKeys, buffer, patterns);
  LoadDBClick(folder.Dir(), kKeys, buffer, known);
  EXPECT_EQ(patterns.Lines(), (Lines{"< Cross_Site_Scripting_Attack", "> Cross_Site_Scripting_Attack"}));
  EXPECT_TRUE(known.Empty());
  for (const char* name : {"Vorlish.dat", "Sigvault.dat"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.Dir() + name)) << name;
    EXPECT_EQ(std::filesystem::file_size(folder.Dir() + name), 0u) << name;
  }
}

TEST(SignatureSets, PatternEntriesAreReadInTableOrder) {
  ProgramFolder folder;
  // Stored in reverse, one entry left out, one stored twice, one foreign.
  std::vector<std::pair<std::string, std::string>> records = {{"foreign.txt", "never"}};
  for (auto it = kPatternEntries.rbegin(); it != kPatternEntries.rend(); ++it) {
    if (*it == "encoded.txt") continue;
    records.emplace_back(std::string(*it), std::string(*it) + "-1 Desc_A\r\n" + std::string(*it) + "-2 Desc_B\r\n");
  }
  records.emplace_back("buffer.txt", "second copy");
  folder.Write("Vorlish.dat", kKeys.pattern, records);

  LineList buffer, patterns(Lines{"kept"});
  LoadHSClick(folder.Dir(), kKeys, buffer, patterns);
  Lines expected = {"kept"};
  for (std::string_view entry : kPatternEntries) {
    if (entry == "encoded.txt") continue;
    expected.push_back(std::string(entry) + "-1 Desc_A");
    expected.push_back(std::string(entry) + "-2 Desc_B");
  }
  expected.push_back("< Cross_Site_Scripting_Attack");
  expected.push_back("> Cross_Site_Scripting_Attack");
  EXPECT_EQ(patterns.Lines(), expected);
}

TEST(SignatureSets, KnownPathEntriesAreReadInTableOrderAndIndexed) {
  ProgramFolder folder;
  std::vector<std::pair<std::string, std::string>> records = {{"Winroots.ext.txt", "/decoy"}};
  for (auto it = kKnownPathEntries.rbegin(); it != kKnownPathEntries.rend(); ++it)
    records.emplace_back(std::string(*it), Path(*it) + "\n");
  folder.Write("Sigvault.dat", kKeys.known, records);

  LineList buffer, known;
  LoadDBClick(folder.Dir(), kKeys, buffer, known);
  Lines expected;
  for (std::string_view entry : kKnownPathEntries) expected.push_back(HexEncode(Path(entry)) + "=1");
  EXPECT_EQ(known.Lines(), expected);
  EXPECT_EQ(expected[33], HexEncode("/Winroots.ext") + "=1");
}

TEST(SignatureSets, OnlyAThirdFieldOfExactlyStarExcludesAPath) {
  const struct {
    std::string line;
    std::vector<std::string> index;
  } cases[] = {
      {"/a x *", {}},
      {"/a x y", {"2F61=1"}},
      {"/a x", {"2F61=1"}},
      {"/a", {"2F61=1"}},
      {"/a  *", {}},  // empty field 2, field 3 "*"
      {"/a x **", {"2F61=1"}},
      {"/a x * y", {}},
      {" /a x *", {"=1"}},  // empty field 1; field 3 is "x"
      {"", {"=1"}},
      {"/A", {"2F41=1"}},  // letter case counts
      {"/a=b", {"2F613D62=1"}},
  };
  ProgramFolder folder;
  LineList buffer, known;
  for (const auto& c : cases) {
    folder.Write("Sigvault.dat", kKeys.known, {{"Common.txt", c.line + "\r\n"}});
    known.Clear();
    LoadDBClick(folder.Dir(), kKeys, buffer, known);
    EXPECT_EQ(known.Lines(), c.index) << "'" << c.line << "'";
  }
  // Duplicates stay, in order.
  folder.Write("Sigvault.dat", kKeys.known, {{"Asp.txt", "/a\n"}, {"Php.txt", "/b\n/a\n"}});
  known.Clear();
  LoadDBClick(folder.Dir(), kKeys, buffer, known);
  EXPECT_EQ(known.Lines(), (Lines{"2F61=1", "2F62=1", "2F61=1"}));
}

TEST(SignatureSets, EachContainerIsReadWithItsOwnKey) {
  ProgramFolder folder;
  folder.Write("Vorlish.dat", kKeys.known, {{"buffer.txt", "x Y"}});
  folder.Write("Sigvault.dat", kKeys.pattern, {{"Asp.txt", "/a"}});
  LineList buffer, patterns, known, status;
  EXPECT_EQ(ErrorText([&] { LoadHSClick(folder.Dir(), kKeys, buffer, patterns); }), "Invalid file format.");
  EXPECT_EQ(ErrorText([&] { LoadDBClick(folder.Dir(), kKeys, buffer, known); }), "Invalid file format.");
  EXPECT_EQ(ErrorText([&] { ReadStatusTexts(folder.Dir(), kKeys, status); }), "Invalid file format.");
}

TEST(SignatureSets, AnInvalidRecordStopsTheLoaderWithWhatCameBefore) {
  ProgramFolder folder;
  // buffer.txt and command.txt come before the damaged record; common1.txt
  // would be looked for past it.
  folder.Write("Vorlish.dat", kKeys.pattern, {{"buffer.txt", "b1 B\nb2 B"}, {"command.txt", "c1 C"}}, {BadTag()});
  folder.Write("Sigvault.dat", kKeys.known, {{"Asp.txt", "/a x\n/b x *"}, {"Cfusion.txt", "/c"}}, {BadTag()});

  LineList buffer, patterns, known;
  EXPECT_EQ(ErrorText([&] { LoadHSClick(folder.Dir(), kKeys, buffer, patterns); }), "Invalid file format.");
  EXPECT_EQ(patterns.Lines(), (Lines{"b1 B", "b2 B", "c1 C"}));  // no built-in lines
  EXPECT_EQ(ErrorText([&] { LoadDBClick(folder.Dir(), kKeys, buffer, known); }), "Invalid file format.");
  EXPECT_EQ(known.Lines(), (Lines{"/a x", "/b x *", "/c"}));  // raw, unconverted
}

TEST(SignatureSets, AContainerThatCannotBeCreatedAddsNothing) {
  TempDir dir;
  const std::string missing = dir.Path() + "no/such/";
  LineList buffer, patterns(Lines{"kept"}), known(Lines{"kept"});
  EXPECT_EQ(ErrorText([&] { LoadHSClick(missing, kKeys, buffer, patterns); }),
            "Cannot create file " + missing + "Vorlish.dat");
  EXPECT_EQ(ErrorText([&] { LoadDBClick(missing, kKeys, buffer, known); }),
            "Cannot create file " + missing + "Sigvault.dat");
  EXPECT_EQ(patterns.Lines(), Lines{"kept"});
  EXPECT_EQ(known.Lines(), Lines{"kept"});
}

TEST(SignatureSets, StatusTextsComeFromTheKnownContainer) {
  ProgramFolder folder;
  LineList status(Lines{"old=line"});
  ReadStatusTexts(folder.Dir(), kKeys, status);  // container missing: created, list emptied
  EXPECT_TRUE(status.Empty());
  folder.Write("Sigvault.dat", kKeys.known, {{"Asp.txt", "/a"}, {"CODREF.TXT", "200=OK\r\n404=Not Found\r\n"}});
  ReadStatusTexts(folder.Dir(), kKeys, status);
  EXPECT_EQ(status.Lines(), (Lines{"200=OK", "404=Not Found"}));
  EXPECT_EQ(status.Value("404"), "Not Found");
}

// The containers and keys the build ships must fit together.
TEST(SignatureSets, TheShippedContainersLoadWithTheShippedKeys) {
  const char* bin = std::getenv("TERVANE_BIN_DIR");
  if (!bin) GTEST_SKIP() << "TERVANE_BIN_DIR is not set";
  // Load from a copy: loading creates missing containers.
  TempDir dir;
  for (const char* name : {"Keys.cfg", "Sigvault.dat", "Vorlish.dat"})
    std::filesystem::copy_file(std::string(bin) + "/" + name, dir.File(name));
  const ContainerKeys keys = LoadContainerKeys(dir.Path());
  LineList buffer, patterns, known, status;
  LoadHSClick(dir.Path(), keys, buffer, patterns);
  LoadDBClick(dir.Path(), keys, buffer, known);
  ReadStatusTexts(dir.Path(), keys, status);
  EXPECT_GE(patterns.Count(), 2u);
  for (const std::string& line : known.Lines()) EXPECT_EQ(line.substr(line.size() - 2), "=1");
}

}  // namespace
}  // namespace tervane
