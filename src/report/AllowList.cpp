/*
 * Reads allow-list text into rules, tests alert rows against them and adds new rules to a file.
 * Parse splits the text into lines and words and hands each rule line to ParseRule, whose
 * exception on a bad line ends the whole parse, so no partial list comes back. Apply then drops
 * the rows for which Suppresses finds a rule that Holds. AllowRuleLine works the other way and
 * builds lines that Parse splits into the same words again.
 */
#include "report/AllowList.h"

#include <sys/stat.h>

#include "engine/Text.h"
#include "report/AlertFilter.h"
#include "report/ReplacingFile.h"

namespace tervane::report {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words are views into line, so line must outlive them; ParseRule copies the texts it keeps.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

AllowRule ParseRule(const std::vector<std::string_view>& words, const std::string& origin) {
  AllowRule rule;
  rule.origin = origin;
  auto fail = [&](const std::string& message) { return Error(origin + ": " + message); };
  for (size_t i = 0; i < words.size(); i += 2) {
    std::string key = LowerCase(words[i]);
    if (key != "source" && key != "path" && key != "description")
      throw fail("unknown condition '" + std::string(words[i]) + "' (source, path or description)");
    if (i + 1 >= words.size()) throw fail("'" + key + "' needs a value");
    std::string_view value = words[i + 1];
    bool twice = (key == "source" && rule.source) || (key == "path" && rule.pathPrefix) ||
                 (key == "description" && rule.description);
    if (twice) throw fail("'" + key + "' given twice");
    if (key == "source") {
      rule.source = AddressRange::TryParse(value);
      if (!rule.source) throw fail("'" + std::string(value) + "' is not an address or address block");
    } else if (key == "path") {
      rule.pathPrefix = std::string(value);
    } else {
      rule.description = std::string(value);
    }
  }
  return rule;
}

// An unset condition counts as met. A rule without any would hide every row, but Parse skips lines
// without words and ParseRule sets a condition for each pair.
bool Holds(const AllowRule& rule, const AlertTable& table, size_t row) {
  if (rule.description &&
      !EqualIgnoringCase(table.Descriptions()[table.DescriptionId(row)], *rule.description))
    return false;
  if (rule.pathPrefix && !table.RequestField(row).starts_with(*rule.pathPrefix)) return false;
  if (rule.source) {
    const std::optional<Address>& address = table.SourceAddress(table.SourceId(row));
    // A source cell that is not an address cannot meet a source condition.
    if (!address || !rule.source->Contains(*address)) return false;
  }
  return true;
}

constexpr char kHeader[] =
    "# Tervane allow-list: each rule hides the alerts that match all of its conditions.\n"
    "#   source ADDRESS|BLOCK   path PREFIX   description NAME\n";

}  // namespace

AllowList AllowList::Parse(std::string_view bytes, std::string_view fileName) {
  AllowList list;
  std::vector<std::string> lines = SplitLines(bytes);
  for (size_t n = 0; n < lines.size(); ++n) {
    std::vector<std::string_view> words = Words(lines[n]);
    // Only a "#" at the first word makes a comment: "path /x # note" fails with "#" as an unknown
    // condition.
    if (words.empty() || words[0].starts_with("#")) continue;
    list.rules_.push_back(ParseRule(words, std::string(fileName) + ":" + std::to_string(n + 1)));
  }
  return list;
}

AllowList AllowList::Load(const std::string& path) { return Parse(ReadWholeFile(path), path); }

void AllowList::Append(const AllowList& other) {
  rules_.insert(rules_.end(), other.rules_.begin(), other.rules_.end());
}

bool AllowList::Suppresses(const AlertTable& table, size_t row) const {
  for (const AllowRule& rule : rules_)
    if (Holds(rule, table, row)) return true;
  return false;
}

size_t AllowList::Apply(const AlertTable& table, std::vector<uint32_t>& rows) const {
  if (rules_.empty()) return 0;
  // Kept rows move forward in place, never past the one being read: {4, 7, 9} with 7 hidden
  // becomes {4, 9} and 1 is returned.
  size_t kept = 0;
  for (uint32_t row : rows)
    if (!Suppresses(table, row)) rows[kept++] = row;
  size_t removed = rows.size() - kept;
  rows.resize(kept);
  return removed;
}

std::string AllowRuleLine(std::string_view source, std::string_view pathPrefix,
                          std::string_view description) {
  std::string line;
  auto add = [&](const char* key, std::string_view value) {
    if (value.empty()) return;
    // Parse would split the value at such a byte and read the rest as another condition or line.
    for (char c : value)
      if (IsBlank(c) || c == '\r' || c == '\n' || c == '\0')
        throw Error("'" + std::string(value) +
                    "' holds white space and cannot be written as an allow-list rule");
    if (!line.empty()) line += ' ';
    line.append(key).append(" ").append(value);
  };
  add("source", source);
  add("path", pathPrefix);
  add("description", description);
  return line;
}

void AppendAllowRule(const std::string& path, std::string_view line) {
  struct stat info;
  std::string bytes = ::stat(path.c_str(), &info) == 0 ? ReadWholeFile(path) : std::string(kHeader);
  // Without this, the new rule would run on from an unfinished last line.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += '\n';
  bytes.append(line).push_back('\n');
  WriteFileReplacing(path, bytes);
}

}  // namespace tervane::report
