// The log formats the program knows, for the command line's --list-formats
// and --format auto and the window's "Auto-detect" entry: the built-in
// Common Log Format and every profile directly in the Conf folder, compiled.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/LogFormat.h"

namespace tervane {

// The choice entry that asks for detection.
inline constexpr const char* kAutoDetect = "Auto-detect";

struct FormatEntry {
  std::string name;
  std::shared_ptr<const LogFormat> format;
  std::string example;  // the profile's example= line: one line of the log it reads
  std::string detect;   // the profile's detect= text: a sample holding it favours this profile
};

// Compiles the profile of a choice entry (see FindProfileFile); std::nullopt
// when there is no file. Throws Error("Cannot open file ...") and the
// compile errors of LogFormat::FromProfile.
std::optional<FormatEntry> LoadFormatEntry(const std::string& programDir, const std::string& name);

// The built-in Common Log Format first, then each profile of
// DiscoverProfiles that lies directly in Conf, once per name. A profile that
// cannot be read or compiled is left out and described in problems
// ("name: message") when problems is given. Never throws.
std::vector<FormatEntry> LoadFormatCatalog(const std::string& programDir,
                                           std::vector<std::string>* problems = nullptr);

// How well a format reads a sample: lines read as requests with a
// well-formed client, a request and a three-digit status.
struct SampleScore {
  size_t good = 0;
  size_t extra = 0;  // bytes a format string left undescribed, over the good lines
};
SampleScore ScoreSample(const LogFormat& format, const std::vector<std::string>& sample);

// The index of the entry that reads the sample best, std::nullopt when none
// reads a line. Most good lines win; then a format that describes whole
// lines; then one whose detect= text occurs in the sample; then a format
// string, JSON or W3C reader over bare positions; then the earlier entry.
std::optional<size_t> DetectFormat(const std::vector<FormatEntry>& entries,
                                   const std::vector<std::string>& sample);

}  // namespace tervane
