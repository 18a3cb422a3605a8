// The container writer: what it refuses, and how it fails while writing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <streambuf>

#include "signatures/DataFileWriter.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::ReadFile;
using test::TempDir;

// A refused Add throws and leaves no record behind, so the writer stays usable after each failing
// case.
TEST(DataFileWriter, RefusesNamesTheReaderCouldNeverFind) {
  TDataFileWriter writer("k");
  // The limit is inclusive: 36 bytes pass for both names, and the 37 in the cases below are one
  // too many. Empty names are valid too.
  EXPECT_NO_THROW(writer.Add(std::string(36, 'a'), std::string(36, 'b'), "x"));
  EXPECT_NO_THROW(writer.Add("", "", ""));
  // The NUL case passes the length 3 explicitly, because a string built from the bare literal
  // would end at the NUL. The expected message shows the name cut there, as 'a'.
  const struct {
    std::string name, second, message;
  } cases[] = {
      {std::string(37, 'a'), "ce", "The entry name '" + std::string(37, 'a') + "' is longer than 36 bytes"},
      {"a.txt", std::string(37, 'b'),
       "The second name '" + std::string(37, 'b') + "' is longer than 36 bytes"},
      {std::string("a\0b", 3), "ce", "The entry name 'a' holds a NUL byte"},
  };
  for (const auto& c : cases) {
    try {
      writer.Add(c.name, c.second, "payload");
      ADD_FAILURE() << "accepted " << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(writer.Count(), 2u);
}

// A stream buffer that accepts limit bytes and then fails.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(size_t limit) : limit_(limit) {}
  std::string written;

 protected:
  // Taking fewer than n bytes is how a full device looks to std::ostream, which then sets badbit.
  // The subtraction cannot wrap, since neither override lets written grow past limit_.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize take = std::min<std::streamsize>(n, std::streamsize(limit_ - written.size()));
    written.append(s, size_t(take));
    return take;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()) || written.size() >= limit_)
      return traits_type::eof();
    written += traits_type::to_char_type(c);
    return c;
  }

 private:
  size_t limit_;
};

TEST(DataFileWriter, AShortWriteIsAStreamWriteError) {
  TDataFileWriter writer("k");
  writer.Add("A.txt", "ce", std::string(1000, 'a'));
  // One record with a 1000-byte payload makes a container of exactly 1080 bytes, 80 of them not
  // payload. The limits fail at the first byte, one byte short of 80, and one byte short of the
  // end.
  for (size_t limit : {size_t(0), size_t(79), size_t(1079)}) {
    FailingBuffer buffer(limit);
    std::ostream out(&buffer);
    try {
      writer.WriteTo(out);
      ADD_FAILURE() << "no error at " << limit << " bytes";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "Stream write error");
    }
  }
  FailingBuffer enough(1080);
  std::ostream out(&enough);
  writer.WriteTo(out);
  EXPECT_EQ(enough.written, writer.Bytes());
}

TEST(DataFileWriter, SaveToFileReplacesTheContainerWhole) {
  TempDir dir;
  const std::string path = dir.Write("Sigvault.dat", "old container");
  TDataFileWriter writer("k");
  writer.Add("A.txt", "ce", "a");
  // The umask belongs to the whole process and decides the mode of new files, so it is fixed for
  // the 0644 check and then restored.
  const mode_t oldMask = ::umask(022);
  writer.SaveToFile(path);
  ::umask(oldMask);
  EXPECT_EQ(ReadFile(path), writer.Bytes());
  // Readable by everybody, like any installed data file.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(DataFileWriter, SaveToFileIntoAMissingFolderFailsNamingTheFile) {
  TempDir dir;
  const std::string path = dir.File("missing/Vorlish.dat");
  TDataFileWriter writer("k");
  try {
    // The message must carry the path the caller asked for, not the name of some temporary file.
    writer.SaveToFile(path);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
  }
}

}  // namespace
}  // namespace tervane
