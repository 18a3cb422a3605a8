// The allow-list: rules that hide the known false alarms of a site. One rule
// per line, made of one to three conditions that must all hold:
//
//   # comment
//   source 10.0.0.0/8                  an address or block (IPv4 or IPv6)
//   path /healthz                      a prefix of the request field
//   description Vulnerability_Scanning an attack description (case ignored)
//   source 192.0.2.7 path /admin/      both at once
//
// Blank lines and lines starting with "#" are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/AddressRange.h"
#include "report/AlertTable.h"

namespace tervane::report {

// The allow-list file read from the program folder when none is named.
inline constexpr char kDefaultAllowListName[] = "Ignore.cfg";

struct AllowRule {
  std::optional<AddressRange> source;
  std::optional<std::string> pathPrefix;
  std::optional<std::string> description;
  std::string origin;  // "FILE:LINE", for messages
};

class AllowList {
 public:
  // Reads rules from bytes (lines split as everywhere: CR LF, CR or LF).
  // Throws Error("FILE:LINE: ...") for the first line that is not a rule:
  // an unknown condition, a condition without a value or given twice, a
  // source that is not an address or block.
  static AllowList Parse(std::string_view bytes, std::string_view fileName);
  // Parse over the file's bytes. Throws CannotOpenFile as well.
  static AllowList Load(const std::string& path);

  // Adds other's rules after these.
  void Append(const AllowList& other);
  size_t RuleCount() const { return rules_.size(); }
  const std::vector<AllowRule>& Rules() const { return rules_; }

  // True when a rule hides the row.
  bool Suppresses(const AlertTable& table, size_t row) const;
  // Removes the hidden rows from rows (order kept); returns how many.
  size_t Apply(const AlertTable& table, std::vector<uint32_t>& rows) const;

 private:
  std::vector<AllowRule> rules_;
};

// One rule line (without line end) for the given conditions; empty ones are
// left out. Returns "" when all are empty. Values holding white space cannot
// be written as a rule: throws Error naming the value.
std::string AllowRuleLine(std::string_view source, std::string_view pathPrefix, std::string_view description);

// Adds line to the allow-list file at path (created with a comment header
// when missing), replacing the file whole. Throws as ReplacingFile and
// CannotOpenFile for an unreadable existing file.
void AppendAllowRule(const std::string& path, std::string_view line);

}  // namespace tervane::report
