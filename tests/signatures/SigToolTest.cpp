// tervane-sig end to end: the built tool, run as a maintainer runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "signatures/DataFile.h"
#include "signatures/DataFileWriter.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

// A status of -1 means that no exit code was obtained, so it can't be mistaken for one of the
// tool's own.
struct Result {
  int status = -1;
  std::string out, err;
};

// Makes one shell word out of any argument. Inside single quotes only the quote itself is special,
// so it is closed, escaped and reopened: it's becomes 'it'\''s'. An empty argument becomes '' and
// still reaches the tool as an argument.
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the built program through the shell and captures what it prints. Inputs and containers live
// in dir_, captured output in work_, so that the capture files never appear in a folder whose
// contents a test inspects.
class SigTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("TERVANE_BIN_DIR");
    // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can rely
    // on tool_ being there.
    if (!bin) GTEST_SKIP() << "TERVANE_BIN_DIR is not set";
    tool_ = std::string(bin) + "/tervane-sig";
    ASSERT_TRUE(fs::exists(tool_)) << tool_;
  }

  Result Run(const std::vector<std::string>& args, const std::string& tool = "") const {
    std::string command = Quote(tool.empty() ? tool_ : tool);
    for (const std::string& a : args) command.append(" ").append(Quote(a));
    // Both streams go to files that the next Run overwrites, which is why their text is copied
    // into the Result. Standard input is /dev/null, so a tool that tried to read it would see end
    // of file instead of hanging the test.
    command += " >" + Quote(work_.File("out")) + " 2>" + Quote(work_.File("err")) + " </dev/null";
    Result r;
    int raw = std::system(command.c_str());
    // system() returns a wait status, not an exit code; WEXITSTATUS has a meaning only after a
    // normal exit.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(work_.File("out"));
    r.err = ReadFile(work_.File("err"));
    return r;
  }

  // A copy of the tool in its own folder, with the given Keys.cfg beside it.
  std::string ToolWithKeys(const std::string& keysFile) const {
    const std::string copy = dir_.File("tool/tervane-sig");
    fs::create_directories(dir_.File("tool"));
    fs::copy_file(tool_, copy, fs::copy_options::overwrite_existing);
    // An empty keysFile means no Keys.cfg at all, which is not the same as an empty one.
    if (!keysFile.empty()) dir_.Write("tool/Keys.cfg", keysFile);
    return copy;
  }

  std::string tool_;
  TempDir dir_, work_;
};

const std::string kKnown = "K123456789abcde!";
const std::string kPattern = "P123456789abcde?";
const std::string kKeysFile =
    "known=" + kKnown + "\npattern=" + kPattern + "\ndefault=D123456789abcdefghijklmnopqr~\n";

// Help is a success: it goes to standard output with status 0, unlike a usage error.
TEST_F(SigTool, HelpDocumentsTheTool) {
  for (const char* flag : {"--help", "-h"}) {
    Result r = Run({flag});
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"list CONTAINER", "extract CONTAINER NAME [SECOND]", "pack CONTAINER DIR",
                             "ORDER", "--key", "Keys.cfg", "Sigvault.dat", "Vorlish.dat", "Exit status"})
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
}

// Packs a folder, then checks the result twice: through the tool's own list and extract, and
// through TDataFile, the class the signature loaders' tests rely on too.
TEST_F(SigTool, PackedContainersRoundTripThroughTheReader) {
  const std::string payloadA = "/a x\r\n/b x *\r\n";
  std::string binary;
  // Every byte value occurs once, including NUL, CR and LF, so any text conversion on the way
  // would change the payload. The counter is an int because a char can't count to 256.
  for (int i = 0; i < 256; ++i) binary += char(i);
  dir_.Write("src/Asp.txt", payloadA);
  dir_.Write("src/codref.txt", "200=OK\n");
  dir_.Write("src/Empty.txt", "");
  dir_.Write("src/Binary.bin", binary);
  dir_.Write("src/.hidden", "not packed");
  dir_.Write("src/sub/Inner.txt", "not packed");
  // The comment, the empty line and the CR must all be ignored. Binary.bin is left out on purpose:
  // it is still packed, after the listed files, with a warning and status 0.
  dir_.Write("src/ORDER", "# packing order\ncodref.txt\n\nAsp.txt\r\nEmpty.txt\n");
  const std::string container = dir_.File("c.dat");

  Result pack = Run({"--key", kKnown, "pack", container, dir_.File("src")});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_NE(pack.err.find("Binary.bin is not listed"), std::string::npos) << pack.err;

  Result list = Run({"list", container, "--key=" + kKnown});
  EXPECT_EQ(list.status, 0) << list.err;
  // The third column is the payload size in bytes: "/a x" and "/b x *" are 4 and 6 characters,
  // plus two CRLF pairs, which makes 14. ORDER itself, the hidden file and the subfolder are
  // absent.
  EXPECT_EQ(list.out, "codref.txt\tce\t7\nAsp.txt\tce\t14\nEmpty.txt\tce\t0\nBinary.bin\tce\t256\n");

  // Entry name and second name are both found regardless of letter case.
  Result extract = Run({"--key", kKnown, "extract", container, "BINARY.BIN", "CE"});
  EXPECT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(extract.out, binary);

  TDataFile reader(container, "");
  reader.SetKey(kKnown);
  LineList lines;
  reader.ReadEntryLines("Asp.txt", "ce", lines);
  EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"/a x", "/b x *"}));
}

// Names are compared by byte value, so the upper case C.txt sorts before a.txt, whatever order the
// folder yields them in.
TEST_F(SigTool, WithoutOrderFilesArePackedInNameOrder) {
  for (const char* name : {"b.txt", "C.txt", "a.txt"}) dir_.Write(std::string("src/") + name, name);
  const std::string container = dir_.File("c.dat");
  ASSERT_EQ(Run({"--key", "", "pack", container, dir_.File("src")}).status, 0);
  Result list = Run({"--key", "", "list", container});
  EXPECT_EQ(list.out, "C.txt\tce\t5\na.txt\tce\t5\nb.txt\tce\t5\n");
  // An empty key writes the payloads as they are.
  EXPECT_NE(ReadFile(container).find("a.txt"), std::string::npos);
}

// Every case packs onto a container that already exists, so a tool that opened its target before
// checking the input would be caught by the byte comparison.
TEST_F(SigTool, AFailedPackLeavesTheOldContainerIntact) {
  const std::string container = dir_.File("Vorlish.dat");
  dir_.Write("good/a.txt", "a");
  ASSERT_EQ(Run({"--key", kPattern, "pack", container, dir_.File("good")}).status, 0);
  const std::string before = ReadFile(container);

  dir_.Write("longname/" + std::string(37, 'n'), "x");
  dir_.Write("badorder/a.txt", "a");
  dir_.Write("badorder/ORDER", "a.txt\nmissing.txt\n");
  dir_.Write("twice/a.txt", "a");
  dir_.Write("twice/ORDER", "a.txt\na.txt\n");
  const struct {
    std::string dir, message;
  } cases[] = {
      {"longname", "is longer than 36 bytes"},
      {"badorder", "ORDER line 2: no file 'missing.txt'"},
      {"twice", "ORDER line 2: 'a.txt' is listed twice"},
      {"nosuchdir", "Cannot open folder"},
  };
  for (const auto& c : cases) {
    Result r = Run({"--key", kPattern, "pack", container, dir_.File(c.dir)});
    EXPECT_EQ(r.status, 2) << c.dir;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(container), before) << c.dir;
  }
  // No temporary files remain beside the container.
  for (const auto& e : fs::directory_iterator(dir_.Path()))
    EXPECT_EQ(e.path().filename().string().find("Vorlish.dat."), std::string::npos) << e.path();
}

TEST_F(SigTool, TakesTheKeyFromKeysCfgByContainerName) {
  const std::string tool = ToolWithKeys(kKeysFile);
  dir_.Write("src/Asp.txt", "/a");
  for (const auto& [name, key] : {std::pair{"Sigvault.dat", kKnown}, std::pair{"Vorlish.dat", kPattern}}) {
    const std::string container = dir_.File(name);
    Result pack = Run({"pack", container, dir_.File("src")}, tool);
    ASSERT_EQ(pack.status, 0) << pack.err;
    TDataFile reader(container, "");
    reader.SetKey(key);
    std::string payload;
    // 2 is the length of the payload "/a".
    EXPECT_EQ(reader.ReadEntry("Asp.txt", "ce", payload), 2) << name;
    EXPECT_EQ(Run({"extract", container, "Asp.txt"}, tool).out, "/a");
  }
  // A container name without a key of its own is refused before anything is written.
  Result other = Run({"pack", dir_.File("Other.dat"), dir_.File("src")}, tool);
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("use --key"), std::string::npos) << other.err;
  EXPECT_FALSE(fs::exists(dir_.File("Other.dat")));
}

TEST_F(SigTool, AMissingKeysFileIsNamed) {
  const std::string tool = ToolWithKeys("");
  // The container exists but is empty; the complaint must still be about the keys.
  Result r = Run({"list", dir_.Write("Sigvault.dat", "")}, tool);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Cannot open file " + dir_.File("tool/Keys.cfg")), std::string::npos) << r.err;
}

TEST_F(SigTool, ErrorsExitWithStatusTwo) {
  TDataFileWriter writer(kKnown);
  writer.Add("Asp.txt", "ce", "/a");
  const std::string container = dir_.File("c.dat");
  writer.SaveToFile(container);
  // Usage errors come first, then errors from reading. A wrong key shows up as an invalid format,
  // since the records make no sense when decoded with it. In the case ending in --key, the option
  // is the last argument and has nothing to take as its value.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"--bogus", "list", container}, "unknown option --bogus"},
      {{"list"}, "wrong number of arguments for list"},
      {{"extract", container}, "wrong number of arguments for extract"},
      {{"list", container, "--key"}, "--key needs a value"},
      {{"--key", kKnown, "extract", container, "Php.txt"}, "No entry 'Php.txt' in " + container},
      {{"--key", kKnown, "extract", container, "Asp.txt", "xx"}, "No entry 'Asp.txt' with second name 'xx'"},
      {{"--key", kPattern, "list", container}, "Invalid file format."},
      {{"--key", kKnown, "list", dir_.File("missing.dat")}, "Cannot open file " + dir_.File("missing.dat")},
  };
  for (const auto& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Nothing may reach standard output on failure, or a script that redirects it could take the
    // text for an entry.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(fs::exists(dir_.File("missing.dat")));  // the tool never creates a container
}

}  // namespace
}  // namespace tervane
