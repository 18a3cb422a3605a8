// The checks every log line goes through, compiled once per scan from the
// scan's lists, then only read (and safe to read from several threads).
//
// A line's request field goes through, in order, and the first that fires
// names the line's only alert:
//   the default-document exemption (a listed name inside the lower-cased
//   request: no alert at all), the known-path lookup (the whole request, byte
//   for byte), the format-string, shell-code and over-long tests, and the
//   patterns in list order (case-insensitive substrings).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FieldMap.h"
#include "engine/Matcher.h"
#include "engine/PathSet.h"
#include "engine/Text.h"

namespace tervane {

// Field n (low 8 bits of a position, counted from 1) of a log line split at
// single spaces; empty when missing.
std::string_view LineField(std::string_view line, int32_t position);

// What fired for a line.
struct Verdict {
  enum Kind : uint8_t { kNone, kKnownPath, kFormatString, kShellCode, kOverlong, kPattern };
  Kind kind = kNone;
  uint32_t pattern = 0;  // index in the pattern list, for kPattern
  bool Fires() const { return kind != kNone; }
};

// The three built-in tests, on a request field.
bool IsFormatStringAttack(std::string_view request);  // "%" pieces 2 and 3 one character each
bool IsShellCodeAttack(std::string_view request);     // "x"/"X" pieces 2 and 3 three characters each
bool IsOverlongRequest(std::string_view request);     // more than 1024 bytes

class LineChecker {
 public:
  // defaultDocuments: document names ("Defdoc.cfg"); knownPaths: the known
  // vulnerable paths (a request equal to one fires); patterns: "pattern
  // description" lines, tried in list order.
  LineChecker(const LineList& defaultDocuments, PathSet knownPaths, const LineList& patterns);

  // Runs the checks on a request field.
  Verdict CheckRequest(std::string_view request) const;
  // Runs the checks on a log line, taking its request field with the map.
  Verdict CheckLine(std::string_view line, const FieldMap& map) const {
    return CheckRequest(LineField(line, map.request));
  }
  // The alert's description: "Vulnerability_Scanning", the built-in texts,
  // or field 2 of the pattern line as stored.
  std::string_view Description(const Verdict& verdict) const;

 private:
  // The checks after the pattern search; first is the matcher's answer.
  Verdict Decide(std::string_view request, uint32_t first) const;

  PathSet known_;            // request paths
  CaseFoldMatcher matcher_;  // id 0: a default document; id i + 1: pattern i
  std::vector<std::string> descriptions_;
  bool builtIns_ = false;  // the built-in tests run only when the pattern list is not empty
};

}  // namespace tervane
