// The logs of one run: LOG arguments and folders expanded into files, with a
// server's rotated set (access.log, access.log.1, access.log.2.gz, ...) put
// oldest first so that alerts come in time order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tervane::report {

// A file name split into its rotated set and its place in it.
struct RotationName {
  std::string set;  // the name without the rotation suffix (folder kept)
  // Sorts oldest first within a set: "x.3" < "x.2.gz" < "x.1" < "x", and
  // "x-20261009" < "x-20261010" < "x". A name without rotation suffix is the
  // newest.
  int64_t order = INT64_MAX;
};

// Reads the suffixes ".N", ".N.gz", ".gz", "-YYYYMMDD" and "-YYYYMMDD.gz".
RotationName SplitRotation(std::string_view path);

// Expands the arguments: a folder stands for its regular files (names
// starting with "." left out, sub-folders not entered); "-" and other files
// stay. Files of one rotated set are then ordered oldest first; sets keep the
// order of their first file. Throws CannotOpenFile for a folder that cannot
// be read. Files are not opened here.
std::vector<std::string> ExpandLogArguments(const std::vector<std::string>& arguments);

}  // namespace tervane::report
