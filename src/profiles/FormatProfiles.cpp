/*
 * Finds format profiles in the Conf folder and loads the chosen one. DiscoverProfiles turns the
 * files a tree scan reports into names, FindProfileFile maps a name back to a path, and
 * LoadProfile reads that file into field positions, a compiled format or both. programDir is
 * joined to "Conf" without a separator, so it must end with a slash.
 */
#include "profiles/FormatProfiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "engine/FieldToolkit.h"
#include "profiles/TreeScan.h"

namespace tervane {

namespace {

constexpr const char* kProfileMask = "*.fmt";
constexpr const char* kProfileExtension = ".fmt";

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file qualifies, while a folder named like a profile
  // does not.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares bytes without the user's locale, so the files found do not depend on language settings,
// as they could with CompareText.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<std::string> ProfileNameFromPath(const std::string& fileFound, const std::string& fileMask) {
  if (fileMask != kProfileMask) return std::nullopt;
  const size_t slash = fileFound.rfind('/');
  const std::string_view name =
      std::string_view(fileFound).substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  // Taken from the name itself instead of kProfileExtension, so the case on disk does not matter:
  // for "/p/Conf/Site.FMT" the extension is ".FMT".
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  return ReplaceAll(name, extension, "");
}

std::vector<std::string> DiscoverProfiles(const std::string& programDir,
                                          const std::function<void()>& processMessages) {
  std::vector<std::string> choices;
  TTreeScanner scanner;
  scanner.InitialDirectory = programDir + "Conf";
  scanner.FileMask = kProfileMask;
  scanner.ProcessMessages = processMessages;
  // Names are added in the order the scanner reports them, neither sorted nor freed of duplicates.
  // The captured reference is good only while this function runs.
  scanner.OnFileFound = [&choices](TTreeScanner& sender) {
    if (auto name = ProfileNameFromPath(sender.FileFound, sender.FileMask))
      choices.push_back(std::move(*name));
  };
  scanner.StartSearch();
  return choices;
}

std::optional<std::string> FindProfileFile(const std::string& programDir, const std::string& entryText) {
  // An embedded NUL would cut the path short and name some other file.
  if (entryText.find('\0') != std::string::npos || programDir.find('\0') != std::string::npos)
    return std::nullopt;
  const std::string confDir = programDir + "Conf/";
  const std::string fileName = entryText + kProfileExtension;
  // An exact match wins before any search of the folder.
  if (IsRegularFile(confDir + fileName)) return confDir + fileName;

  // Profile names come from file names whose extension may be in any case
  // ("Name.FMT"), and operators may rename files; look for the same name in
  // another case, as a case-blind file system would find it.
  std::unique_ptr<DIR, DirCloser> dir{opendir(confDir.c_str())};
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (!EqualIgnoringAsciiCase(name, fileName)) continue;
    // Keeps the smallest name in byte order, so the choice does not depend on the order of
    // readdir: "SITE.fmt" beats "Site.fmt", as "I" (0x49) sorts before "i" (0x69).
    if (best && name >= std::string_view(*best)) continue;
    if (IsRegularFile(confDir + entry->d_name)) best = std::string(name);
  }
  if (!best) return std::nullopt;
  return confDir + *best;
}

void LoadProfile(const std::string& programDir, const std::string& entryText, FieldMap& fieldMap,
                 std::shared_ptr<const LogFormat>* format) {
  const std::optional<std::string> path = FindProfileFile(programDir, entryText);
  // Without a file, both fieldMap and *format keep their earlier values.
  if (!path) return;
  LineList profileLines;
  profileLines.LoadFromFile(*path);
  // Cleared before the parsing steps, so an exception there leaves no earlier format behind; a
  // failed file read happens sooner and leaves it in place.
  if (format) *format = nullptr;
  const bool named = !profileLines.Value("format").empty() || !profileLines.Value("json").empty() ||
                     !profileLines.Value("w3c").empty();
  // A profile with a format, json or w3c value has no positions read, and fieldMap stays as the
  // caller passed it.
  if (!named) ReadProfilePositions(profileLines, fieldMap, *path);
  if (format && LogFormat::IsRich(profileLines))
    *format = std::make_shared<const LogFormat>(LogFormat::FromProfile(profileLines, *path));
}

}  // namespace tervane
