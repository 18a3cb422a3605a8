// The container keys. No key is built into the code: they live in the
// settings file "Keys.cfg" beside the program, as lines
//   known=<16 printable ASCII characters>     key of "Sigvault.dat"
//   pattern=<16 printable ASCII characters>   key of "Vorlish.dat"
//   default=<29 printable ASCII characters>   TDataFile's default key
// Empty lines and lines starting with "#" are comments. Names compare
// without regard to case; each name may appear once.
#pragma once

#include <string>

namespace tervane {

inline constexpr char kKeysFileName[] = "Keys.cfg";
inline constexpr size_t kContainerKeyLength = 16;
inline constexpr size_t kDefaultKeyLength = 29;

struct ContainerKeys {
  std::string known;       // known-signature container
  std::string pattern;     // pattern container
  std::string defaultKey;  // TDataFile's key until a caller sets its own
};

// Reads programDir + "Keys.cfg" (programDir ends with "/"). Throws
// CannotOpenFile when the file cannot be read, and an Error naming the file
// when a key is missing, given twice, of the wrong length or not printable
// ASCII, or when a line is not a comment and not name=value with a known name.
ContainerKeys LoadContainerKeys(const std::string& programDir);

// The same from the file's bytes; path only names the file in errors.
ContainerKeys ParseContainerKeys(const std::string& bytes, const std::string& path);

}  // namespace tervane
