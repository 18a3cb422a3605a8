// Log format profiles: finding and loading the ".fmt" files that give the
// field positions of a log format.
//
// A profile is a text file "<name>.fmt" in the Conf folder beside the
// program, with key=value lines for the seven keys date, time, ip, method,
// request, version and status (keys compared without regard to case, first
// occurrence wins, values in StrToInt form). The built-in default, "Common
// Log Format", needs no file.
//
// Typical start-up: ProgramFolder() (engine/ProgramFolder.h), then DiscoverProfiles() for the choice
// list; when the operator picks an entry, set the current format name and
// call LoadProfile().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/FieldMap.h"
#include "engine/LogFormat.h"
#include "engine/Text.h"

namespace tervane {

// The choice-list entry for a file the profile walk found: the file name
// (after the last "/") with every occurrence of its own extension (from its
// last ".", dot included, compared byte-exact) removed. "x.fmt.fmt" gives
// "x", "Name.FMT" gives "Name". std::nullopt when fileMask is not exactly
// "*.fmt": the walk was not the profile walk, and nothing is to be listed.
std::optional<std::string> ProfileNameFromPath(const std::string& fileFound, const std::string& fileMask);

// Walks programDir + "Conf" (recursive, mask "*.fmt") and returns the choice
// list in walker order: the files directly in Conf sorted by CompareText of
// their paths, then each sub-folder's, depth first. Duplicate names stay.
// A missing Conf gives an empty list. processMessages runs once per folder.
// programDir ends with "/". Never throws unless processMessages does.
std::vector<std::string> DiscoverProfiles(const std::string& programDir,
                                          const std::function<void()>& processMessages = {});

// The profile file LoadProfile would read for a choice entry, or std::nullopt
// when there is none: programDir + "Conf/" + entryText + ".fmt" if that is a
// regular file (links followed); otherwise a regular file directly in Conf
// whose name equals entryText + ".fmt" in ASCII letters without regard to
// case (the first in byte order when several do).
std::optional<std::string> FindProfileFile(const std::string& programDir, const std::string& entryText);

// Loads the positions of a choice entry's profile into fieldMap. The
// caller sets the current format name first (it changes whatever happens).
// - No profile file (see FindProfileFile): nothing changes.
// - The file cannot be read: throws Error("Cannot open file <path>");
//   fieldMap is unchanged.
// - Otherwise, for each key
//   in the order date, time, ip, method, request, version, status the value
//   is converted with StrToInt and stored at once. A missing key, an empty
//   or a malformed value throws Error("'<value>' is not a valid integer
//   value"): the positions before it keep their new values, it and those
//   after it keep their old ones. A number outside 1 to 255 fails the same
//   way with "<path>: <key>=<value> is not a field number from 1 to 255".
// - A profile that names its format (a format=, json= or w3c= key) has no
//   positions: fieldMap is left as it is.
// When format is given and the file was read, it receives the profile's
// reader (LogFormat::FromProfile), or nullptr for a positions-only profile;
// its compile errors are thrown after the positions are stored.
void LoadProfile(const std::string& programDir, const std::string& entryText, FieldMap& fieldMap,
                 std::shared_ptr<const LogFormat>* format = nullptr);

}  // namespace tervane
