// The container reader, with fixtures built by the writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "signatures/DataFile.h"
#include "signatures/DataFileWriter.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::TempDir;

// One record for Build: the two names it is looked up by, and its contents.
struct Rec {
  std::string name, second, payload;
};

// Returns the container as bytes in memory, with the records in the given order, so a test can
// cut, join or store them.
std::string Build(const std::vector<Rec>& records, const std::string& key) {
  TDataFileWriter writer(key);
  for (const Rec& r : records) writer.Add(r.name, r.second, r.payload);
  return writer.Bytes();
}

// Makes a header that need not agree with its payload, for damaged containers. The name is copied
// without a length check, so it must fit the 36-byte Name field. The second name is \"ce\".
TEntryHeader RawHeader(std::string_view name, int32_t dataSize, int32_t tag = kEntryTag) {
  TEntryHeader h;
  h.Tag = tag;
  std::copy(name.begin(), name.end(), h.Name);
  h.SecondName[0] = 'c';
  h.SecondName[1] = 'e';
  h.DataSize = dataSize;
  return h;
}

// Returns the error text of a lookup, or an empty string if it did not throw. A missing entry also
// gives the empty string, because ReadEntry reports that through its result.
std::string ErrorOf(TDataFile& reader, std::string_view name) {
  std::string payload;
  try {
    reader.ReadEntry(name, "", payload);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST(ScrambleBytes, CombinesBytesWithTheKeyShiftedByOne) {
  const std::string plain = "\x12\x01\x02\x03\x04\x05";
  // A one-character key changes each byte. A longer key leaves byte 0 alone and combines byte i
  // with key character (i - 1) modulo the key length: with XY, bytes 1 to 5 meet X, Y, X, Y, X.
  struct Case {
    std::string key, expected;
  } cases[] = {
      {"", plain},
      {"k",
       {char(0x12 ^ 'k'), char(0x01 ^ 'k'), char(0x02 ^ 'k'), char(0x03 ^ 'k'), char(0x04 ^ 'k'),
        char(0x05 ^ 'k')}},
      {"XY",
       {0x12, char(0x01 ^ 'X'), char(0x02 ^ 'Y'), char(0x03 ^ 'X'), char(0x04 ^ 'Y'), char(0x05 ^ 'X')}},
      {"ABCDEFG",
       {0x12, char(0x01 ^ 'A'), char(0x02 ^ 'B'), char(0x03 ^ 'C'), char(0x04 ^ 'D'), char(0x05 ^ 'E')}},
  };
  for (const Case& c : cases) {
    std::string bytes = plain;
    ScrambleBytes(bytes.data(), bytes.size(), c.key);
    EXPECT_EQ(bytes, c.expected) << "key '" << c.key << "'";
    // XOR undoes itself, so the same call scrambles and restores.
    ScrambleBytes(bytes.data(), bytes.size(), c.key);
    EXPECT_EQ(bytes, plain) << "key '" << c.key << "'";
  }
}

TEST(DataFileWriter, LaysOutRecordsAsTheReaderExpects) {
  // With an empty key the stored bytes are the plain layout.
  const std::string bytes = Build({{"Asp.txt", "ce", "xy"}}, "");
  // The header takes 80 bytes: the tag at 0, the name at 4, the second name at 40 and the payload
  // size at 76. The payload adds 2.
  ASSERT_EQ(bytes.size(), 82u);
  // Numbers are stored with the low byte first, so 12 01 00 00 is 0x112, or 274.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x12\x01\x00\x00", 4));
  EXPECT_EQ(bytes.substr(4, 8), std::string("Asp.txt\0", 8));
  EXPECT_EQ(bytes.substr(40, 3), std::string("ce\0", 3));
  EXPECT_EQ(bytes.substr(76, 4), std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(80), "xy");

  // Header and payload are separate blocks: each starts the key afresh.
  const std::string key = "0123456789abcdef";
  std::string scrambled = Build({{"Asp.txt", "ce", "xy"}}, key);
  EXPECT_EQ(scrambled[0], '\x12');
  EXPECT_EQ(scrambled[80], 'x');
  // Byte 0 of the payload stays plain and byte 1 meets key character 0. Had the key run on from
  // the header, another character would apply here.
  EXPECT_EQ(scrambled[81], char('y' ^ '0'));
}

TEST(DataFile, RoundTripsEveryPayloadWithAnyKey) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += char(i);
  // Exactly fills the name field, leaving no room for a terminating zero.
  const std::string name36(36, 'N');
  const std::vector<Rec> records = {
      {"Asp.txt", "ce", "/a x\r\n/b\n"},
      {"empty.txt", "ce", ""},
      {name36, std::string(36, 's'), binary},
      {"big.txt", "other", std::string(100000, 'q')},
  };
  for (const std::string key : {"", "k", "ab", "DRF!ddg+aJw;+nP+", "l?12y[vsWM8uLvc(3@RndsiA,U2Ei"}) {
    SCOPED_TRACE("key '" + key + "'");
    TDataFile reader(ContainerBytes{Build(records, key)}, "default");
    reader.SetKey(key);
    for (const Rec& r : records) {
      // Old text in the buffer must be replaced, also by the empty payload.
      std::string payload = "stale";
      EXPECT_EQ(reader.ReadEntry(r.name, r.second, payload), int32_t(r.payload.size()));
      EXPECT_EQ(payload, r.payload);
    }
    // Entries lists the headers in file order.
    const std::vector<TEntryHeader> headers = reader.Entries();
    ASSERT_EQ(headers.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(headers[i].NameText(), records[i].name);
      EXPECT_EQ(headers[i].SecondNameText(), records[i].second);
    }
  }
}

TEST(DataFile, FindsTheFirstRecordWhoseNamesMatch) {
  const std::string name36 = "abcdefghijklmnopqrstuvwxyz0123456789";
  TDataFile reader(ContainerBytes{Build({{"A.txt", "ce", "first"},
                                         {"B.txt", "ce", "second"},
                                         {"Asp.txt", "ce", "asp"},
                                         {"Dup.txt", "xx", "dup other"},
                                         {"Dup.txt", "ce", "dup one"},
                                         {"Dup.txt", "ce", "dup two"},
                                         {name36, "ce", "long"}},
                                        "key-0123456789ab")},
                   "x");
  reader.SetKey("key-0123456789ab");
  // A size of -1 means not found, in which case the payload buffer must keep its old contents.
  struct Case {
    std::string name, second;
    int32_t size;
    std::string payload;
  } cases[] = {
      {"B.txt", "ce", 6, "second"},       // skips the payload in front
      {"ASP.TXT", "CE", 3, "asp"},        // names ignore letter case
      {"Dup.txt", "", 9, "dup other"},    // empty second name: any
      {"Dup.txt", "ce", 7, "dup one"},    // the first of equal records wins
      {"Asp.txt", "c", -1, "untouched"},  // second name compares whole
      {"Asp", "ce", -1, "untouched"},
      {name36, "ce", 4, "long"},  // a full 36-byte name compares in full
      {name36.substr(0, 35), "ce", -1, "untouched"},
      {name36 + "X", "ce", -1, "untouched"},
  };
  for (const Case& c : cases) {
    std::string payload = "untouched";
    EXPECT_EQ(reader.ReadEntry(c.name, c.second, payload), c.size) << c.name << "/" << c.second;
    EXPECT_EQ(payload, c.payload) << c.name << "/" << c.second;
  }
  TEntryHeader header;
  // FindEntry fills in the header without reading the payload; its name keeps the spelling of the
  // file, not that of the request.
  ASSERT_TRUE(reader.FindEntry("b.TXT", "", header));
  EXPECT_EQ(header.NameText(), "B.txt");
  EXPECT_EQ(header.DataSize, 6);
}

TEST(DataFile, ReadEntryLinesSplitsPayloadsIntoLines) {
  TDataFile reader(ContainerBytes{Build({{"mixed", "ce", "a\r\nb\nc\rd"},
                                         {"crlf", "ce", "x\r\ny\r\n"},
                                         {"nul", "ce", std::string("a\0b", 3)},
                                         {"zero", "ce", ""}},
                                        "k")},
                   "");
  reader.SetKey("k");
  // CRLF, LF and a lone CR each end one line. A line end at the very end adds no empty line, and
  // text after a zero byte is dropped.
  struct Case {
    std::string name;
    std::vector<std::string> lines;
  } cases[] = {
      {"mixed", {"a", "b", "c", "d"}},
      {"crlf", {"x", "y"}},
      {"nul", {"a"}},
      {"zero", {}},
      {"missing", {}},  // a missing entry empties the list too
  };
  for (const Case& c : cases) {
    LineList list(std::vector<std::string>{"old line"});
    reader.ReadEntryLines(c.name, "ce", list);
    EXPECT_EQ(list.Lines(), c.lines) << c.name;
  }
}

TEST(DataFile, DamagedContainersEndTheSearchOrFailCleanly) {
  const std::string key = "0123456789abcdef";
  const std::string good = Build({{"Good.txt", "ce", "payload"}}, key);
  // Writes a header as given, so its tag or size may be wrong, but scrambles it with the proper
  // key. The reader then fails on the field under test and not on the key.
  auto raw = [&](const TEntryHeader& h, std::string_view payload) {
    TDataFileWriter writer(key);
    writer.AddRaw(h, payload);
    return writer.Bytes();
  };
  const std::string invalid = "Invalid file format.";
  // A remainder shorter than the 80-byte header, such as 79 bytes, ends the search quietly. A
  // wrong tag or a size that does not fit raises an error, but only when the search gets there:
  // with a bad record after a good one, Good.txt is still found while a missing name runs into the
  // damage.
  struct Case {
    const char* what;
    std::string bytes;
    // A wrong key shows up through the tag: key characters 0 to 2 fall on tag bytes 1 to 3, so a
    // difference in the first or third spoils it.
    std::string readKey;
    // Empty means no error, whether the entry was found or not.
    std::string goodError;     // lookup of Good.txt
    std::string missingError;  // lookup of a name that is not there
  } cases[] = {
      {"empty file", "", key, "", ""},
      {"partial header", good.substr(0, 79), key, "", ""},
      {"record then partial header", good + good.substr(0, 40), key, "", ""},
      {"wrong tag", raw(RawHeader("Good.txt", 0, 275), ""), key, invalid, invalid},
      {"wrong tag after a good record", good + raw(RawHeader("X", 0, 0), ""), key, "", invalid},
      {"key differing in its first character", good, "x123456789abcdef", invalid, invalid},
      {"key differing in its third character", good, "01x3456789abcdef", invalid, invalid},
      {"one-character key on a longer key's file", good, "0", invalid, invalid},
      {"empty key on a scrambled file", good, "", invalid, invalid},
      {"negative DataSize", raw(RawHeader("Neg", -1), ""), key, invalid, invalid},
      {"most negative DataSize", raw(RawHeader("Neg", INT32_MIN), ""), key, invalid, invalid},
      {"DataSize past the end", raw(RawHeader("Long", 8), "1234567"), key, invalid, invalid},
      {"huge DataSize", raw(RawHeader("Huge", INT32_MAX), "x"), key, invalid, invalid},
      {"DataSize exactly to the end", raw(RawHeader("Fits", 7), "1234567"), key, "", ""},
  };
  for (const Case& c : cases) {
    TDataFile reader(ContainerBytes{c.bytes}, "");
    reader.SetKey(c.readKey);
    EXPECT_EQ(ErrorOf(reader, "Good.txt"), c.goodError) << c.what;
    EXPECT_EQ(ErrorOf(reader, "Missing.txt"), c.missingError) << c.what;
    // A failed lookup leaves the reader usable: the next one starts afresh.
    EXPECT_EQ(ErrorOf(reader, "Good.txt"), c.goodError) << c.what;
  }
}

TEST(DataFile, AKeyThatDiffersOnlyLaterReadsGarbledButEndsCleanly) {
  const std::string bytes = Build({{"Good.txt", "ce", "payload"}}, "0123456789abcdef");
  TDataFile reader(ContainerBytes{bytes}, "");
  // Key character 5 touches name bytes but neither the tag nor DataSize.
  reader.SetKey("01234X6789abcdef");
  std::string payload;
  // Character 5 falls on header bytes 6, 22, 38, 54 and 70. Byte 6 is the third letter of the
  // name, so Good.txt no longer matches. The size is still right and leads exactly to the end of
  // the file, hence -1 and no error.
  EXPECT_EQ(reader.ReadEntry("Good.txt", "ce", payload), -1);
}

TEST(DataFile, ReadEntryLinesEmptiesTheListBeforeAnError) {
  TDataFileWriter writer("k");
  // Tag 1 makes the search fail at the first record.
  writer.AddRaw(RawHeader("Bad", 0, 1), "");
  TDataFile reader(ContainerBytes{writer.Bytes()}, "");
  reader.SetKey("k");
  LineList list(std::vector<std::string>{"old"});
  EXPECT_THROW(reader.ReadEntryLines("Any", "ce", list), Error);
  // A caller that catches the error must not go on with lines from an earlier read.
  EXPECT_TRUE(list.Empty());
}

// The access mode of every descriptor of this process open on path.
std::vector<int> OpenModes(const std::string& path) {
  std::vector<int> modes;
  // The links in /proc/self/fd hold resolved paths, so the path must be resolved too or nothing
  // would match.
  const auto target = std::filesystem::canonical(path);
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // With the error code, an entry whose link cannot be read is skipped instead of throwing.
    auto link = std::filesystem::read_symlink(fd.path(), ec);
    if (ec || link != target) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    std::string key;
    while (info >> key) {
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        // The flags are printed in octal and include more than the access mode, so O_ACCMODE masks
        // out the rest.
        modes.push_back(std::stoi(octal, nullptr, 8) & O_ACCMODE);
      }
    }
  }
  return modes;
}

TEST(DataFileOnDisk, OpensAnExistingContainerForReadingOnly) {
  TempDir dir;
  const std::string path = dir.Write("Sigvault.dat", Build({{"Asp.txt", "ce", "/a"}}, "k"));
  // A read-only file makes an attempt to open it for writing fail for ordinary users. Root is not
  // held back by the mode, so the descriptor check below covers that case.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TDataFile reader(path, "k");
  EXPECT_EQ(reader.FileName(), path);
  // The reader is expected to hold exactly one descriptor on the file while it lives.
  EXPECT_EQ(OpenModes(path), std::vector<int>{O_RDONLY});
  LineList lines;
  reader.ReadEntryLines("Asp.txt", "ce", lines);
  EXPECT_EQ(lines.Lines(), std::vector<std::string>{"/a"});
}

// Reading never creates a file: a missing container is an error naming it.
TEST(DataFileOnDisk, ReportsFilesItCannotOpen) {
  TempDir dir;
  // On Linux, opening a folder for reading can succeed, so a plain check of the open call would
  // not catch this case.
  std::filesystem::create_directory(dir.File("folder.dat"));
  const struct {
    std::string path, message;
  } cases[] = {
      {dir.File("folder.dat"), "Cannot open file " + dir.File("folder.dat")},
      {dir.File("Vorlish.dat"), "Cannot open file " + dir.File("Vorlish.dat")},
      {dir.File("no/such/Sigvault.dat"), "Cannot open file " + dir.File("no/such/Sigvault.dat")},
  };
  for (const auto& c : cases) {
    try {
      TDataFile reader(c.path, "");
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Opening with a create flag would have left an empty file here.
  EXPECT_FALSE(std::filesystem::exists(dir.File("Vorlish.dat")));
}

TEST(DataFileOnDisk, SeesAContainerThatShrankAfterOpening) {
  TempDir dir;
  const std::string bytes = Build({{"A.txt", "ce", std::string(50, 'a')}}, "k");
  const std::string path = dir.Write("c.dat", bytes);
  TDataFile reader(path, "k");
  // The file has 80 + 50 = 130 bytes. Cutting it to 100 keeps the header but only 20 payload
  // bytes, so the stored size now runs past the end. The lookup must go by the current length, not
  // the one at opening.
  ASSERT_EQ(::truncate(path.c_str(), 100), 0);
  EXPECT_EQ(ErrorOf(reader, "A.txt"), "Invalid file format.");
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  // At length 0 the file counts as an empty container: the entry is missing, which is no error.
  EXPECT_EQ(ErrorOf(reader, "A.txt"), "");
}

}  // namespace
}  // namespace tervane
