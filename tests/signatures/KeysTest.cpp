// The keys file beside the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Text.h"
#include "signatures/Keys.h"
#include "support/TempDir.h"

namespace tervane {
namespace {

using test::TempDir;

// The known and pattern keys have the required 16 characters and the default key has 29. Each
// starts with its own letter, so a value stored in the wrong field would show.
const std::string kKnown = "K123456789abcde!";
const std::string kPattern = "P123456789abcde?";
const std::string kDefault = "D123456789abcdefghijklmnopqr~";

// One file covers a comment, an empty line, CRLF line ends, key names in mixed case and a last
// line without a line end.
TEST(ContainerKeys, ReadsTheThreeKeys) {
  TempDir dir;
  dir.Write("Keys.cfg",
            "# comment\r\n\r\nKNOWN=" + kKnown + "\r\npattern=" + kPattern + "\r\nDefault=" + kDefault);
  const ContainerKeys keys = LoadContainerKeys(dir.Path());
  EXPECT_EQ(keys.known, kKnown);
  EXPECT_EQ(keys.pattern, kPattern);
  EXPECT_EQ(keys.defaultKey, kDefault);

  // Spaces are printable and '=' may appear inside a value.
  dir.Write("Keys.cfg", "known=a b=cdefghijklmn\npattern=" + kPattern + "\ndefault=" + kDefault + "\n");
  // The value is split off at the first '=' only: "a b=cdefghijklmn" is 16 characters with its
  // space and its second '='.
  EXPECT_EQ(LoadContainerKeys(dir.Path()).known, "a b=cdefghijklmn");
}

TEST(ContainerKeys, AMissingOrFaultyFileIsAnErrorNamingIt) {
  TempDir dir;
  const std::string path = dir.File("Keys.cfg");
  try {
    LoadContainerKeys(dir.Path());
    ADD_FAILURE() << "no error for a missing file";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
  }

  const std::string pattern = "pattern=" + kPattern + "\n";
  const std::string defaults = "default=" + kDefault + "\n";
  // Lengths count bytes. Dropping two characters and adding the two UTF-8 bytes of one accented
  // letter gives 16 again, so that case fails on printability, not length. An empty file reports
  // known= first although all three keys are missing. A repeated key is refused even with the same
  // value, and "Known" counts as a repeat of "known".
  const struct {
    std::string content, message;
  } cases[] = {
      {"", "the key known= is missing (16 printable ASCII characters)"},
      {"known=" + kKnown + "\n" + defaults, "the key pattern= is missing (16 printable ASCII characters)"},
      {"known=" + kKnown + "\n" + pattern, "the key default= is missing (29 printable ASCII characters)"},
      {"known=" + kKnown.substr(1) + "\n" + pattern + defaults,
       "line 1: the key known= must be 16 printable ASCII characters (found 15 characters)"},
      {"known=" + kKnown + "x\n" + pattern + defaults,
       "line 1: the key known= must be 16 printable ASCII characters (found 17 characters)"},
      {pattern + defaults + "known=\n",
       "line 3: the key known= must be 16 printable ASCII characters (found 0 characters)"},
      {"known=" + kKnown.substr(1) + "\t\n" + pattern + defaults,
       "line 1: the key known= must be 16 printable ASCII characters (found 16 characters, not all "
       "printable)"},
      {"known=" + kKnown.substr(2) + "\xC3\xA9\n" + pattern + defaults,
       "line 1: the key known= must be 16 printable ASCII characters (found 16 characters, not all "
       "printable)"},
      {"known=" + kKnown + "\n" + pattern + defaults + "Known=" + kKnown + "\n",
       "line 4: the key known= is given twice"},
      {"known " + kKnown + "\n", "line 1: expected name=value"},
      {"secret=" + kKnown + "\n", "line 1: unknown key 'secret'"},
  };
  for (const auto& c : cases) {
    dir.Write("Keys.cfg", c.content);
    try {
      LoadContainerKeys(dir.Path());
      ADD_FAILURE() << "no error for: " << c.content;
    } catch (const Error& e) {
      // Each message starts with the full path, so the user learns which Keys.cfg was read.
      EXPECT_EQ(std::string(e.what()), path + ": " + c.message);
    }
  }
}

TEST(ContainerKeys, TheShippedKeysFileIsValid) {
  const char* bin = std::getenv("TERVANE_BIN_DIR");
  // Without the variable the place of the built files is unknown, so the test is skipped, not
  // failed.
  if (!bin) GTEST_SKIP() << "TERVANE_BIN_DIR is not set";
  const ContainerKeys keys = LoadContainerKeys(std::string(bin) + "/");
  // The two keys must differ, or a container opened with the other one's key would go unnoticed.
  EXPECT_NE(keys.known, keys.pattern);
}

}  // namespace
}  // namespace tervane
