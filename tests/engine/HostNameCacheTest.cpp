/*
 * Checks a store of host names keyed by address text: what a save writes, what a load takes back
 * and how age limits a lookup. Times are passed in as offsets from kNow, so no result depends on
 * the clock. Each file test works in its own TempDir and compares exact file bytes, the count Load
 * returns or the text of the error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/HostNameCache.h"
#include "engine/Text.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::ReadFile;
using test::TempDir;

constexpr int64_t kNow = 1'800'000'000;

TEST(CanonicalAddress, OneTextPerAddress) {
  EXPECT_EQ(CanonicalAddress("10.0.0.1"), "10.0.0.1");
  // Letters become lower case and the zero group is folded into "::", so two spellings of one
  // address meet under one key.
  EXPECT_EQ(CanonicalAddress("2001:DB8:0::1"), "2001:db8::1");
  for (const char* text : {"", "010.0.0.1x", "www.example.com", "1.2.3", "999.1.1.1", "10.0.0.1 "})
    EXPECT_EQ(CanonicalAddress(text), "") << text;
}

TEST(HostNameCache, SavesAndLoadsFreshEntriesOnly) {
  TempDir dir;
  const std::string path = dir.File("hosts.cache");
  HostNameCache cache(3600);
  cache.Put("10.0.0.1", "one.example", kNow);
  cache.Put("10.0.0.2", "", kNow - 10);               // known to have no name
  cache.Put("10.0.0.3", "old.example", kNow - 7200);  // too old
  cache.Put("10.0.0.4", "bad\tname", kNow);           // would break the line
  cache.Save(path, kNow);
  // Four entries go in and two lines come out. Each line holds the entry's own time, not the time
  // of the save, and an empty name still gets its tab, so the line keeps three columns.
  EXPECT_EQ(ReadFile(path), std::string(HostNameCache::kHeader) + "\n" + std::to_string(kNow) +
                                "\t10.0.0.1\tone.example\n" + std::to_string(kNow - 10) + "\t10.0.0.2\t\n");

  HostNameCache loaded(3600);
  // Load returns the number of lines it skipped, not the number it took.
  EXPECT_EQ(loaded.Load(path, kNow + 100), 0u);
  ASSERT_NE(loaded.Find("10.0.0.1", kNow + 100), nullptr);
  EXPECT_EQ(loaded.Find("10.0.0.1", kNow + 100)->name, "one.example");
  ASSERT_NE(loaded.Find("10.0.0.2", kNow + 100), nullptr);
  EXPECT_EQ(loaded.Find("10.0.0.2", kNow + 100)->name, "");
  EXPECT_EQ(loaded.Find("10.0.0.3", kNow + 100), nullptr);
  // The limit is 3600, so an entry put at kNow is gone at kNow + 3601 although it is still held in
  // memory.
  EXPECT_EQ(loaded.Find("10.0.0.1", kNow + 3601), nullptr);  // aged while loaded
  EXPECT_EQ(loaded.Size(), 2u);
}

TEST(HostNameCache, SkipsDamagedLinesAndRefusesFilesThatAreNotOurs) {
  TempDir dir;
  HostNameCache cache;
  EXPECT_EQ(cache.Load(dir.File("missing"), kNow), 0u);
  EXPECT_EQ(cache.Load(dir.Write("empty", ""), kNow), 0u);

  const std::string t = std::to_string(kNow);
  const std::string damaged = std::string(HostNameCache::kHeader) + "\n" + t + "\t10.0.0.1\tone.example\n" +
                              "x\t10.0.0.2\ttwo\n" + t + "\t10.0.0.3\n" + t + "\twww.example.com\tthree\n" +
                              t + "\t2001:DB8::1\tupper\n" + t + "\t10.0.0.5\tcr\r\n" + "\n" + t +
                              "\t10.0.0.6\tsix";
  // The six skipped lines are a time that is no number, a missing name column, a host name in
  // place of an address, an address not in canonical form, a name ending in a carriage return and
  // an empty line. The last line counts although it has no line end.
  EXPECT_EQ(cache.Load(dir.Write("damaged", damaged), kNow), 6u);
  EXPECT_EQ(cache.Size(), 2u);
  ASSERT_NE(cache.Find("10.0.0.6", kNow), nullptr);

  // A log named by mistake: refused, and therefore never overwritten.
  const std::string log = dir.Write("access.log", "10.0.0.1 - - [x] \"GET / HTTP/1.0\" 200 1\n");
  try {
    cache.Load(log, kNow);
    FAIL() << "loaded a log as a cache";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), log + " is not a host-name cache");
  }
}

TEST(HostNameCache, AFailedSaveLeavesThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("hosts.cache");
  HostNameCache cache;
  cache.Put("10.0.0.1", "one.example", kNow);
  cache.Save(path, kNow);
  const std::string before = ReadFile(path);
  EXPECT_THROW(cache.Save(dir.File("no/such/folder/hosts.cache"), kNow), Error);
  if (getuid() != 0) {  // root writes anywhere
    // The old file keeps its own mode, so writing over it in place would still work. The expected
    // error therefore holds Save to a way that needs a new entry in the folder.
    chmod(dir.Path().c_str(), 0555);
    cache.Put("10.0.0.2", "two.example", kNow);
    EXPECT_THROW(cache.Save(path, kNow), Error);
    chmod(dir.Path().c_str(), 0755);
  }
  EXPECT_EQ(ReadFile(path), before);
}

}  // namespace
}  // namespace tervane
