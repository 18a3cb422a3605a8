// The pieces LogFormat is compiled from: field roles, format-string programs,
// W3C field lists and JSON key plans. Internal to src/profiles; tests and the
// fuzz target use them directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tervane::logformat {

// What a field of a line is to the checks.
enum Role : int8_t {
  kSkip = -1,
  kDate,       // the date alone
  kTime,       // the time alone
  kTimestamp,  // date and time in one field ("10/Oct/2000:13:55:36 -0700", ISO 8601, epoch seconds)
  kClient,     // the client address, maybe with ":port"
  kMethod,
  kTarget,  // the request target, maybe with its query
  kQuery,   // the query alone ("-" or empty: none; a leading "?" is dropped)
  kVersion,
  kStatus,
  kRequestLine,  // "METHOD target VERSION"
  kRoleCount
};

// The raw values of one line, by role, before they are put in shape.
struct RawFields {
  std::string_view value[kRoleCount];
  bool seen[kRoleCount] = {};
  void Set(Role role, std::string_view v) {
    if (role == kSkip) return;
    value[role] = v;
    seen[role] = true;
  }
};

// A format string compiled to literals and fields: literal[0] field[0]
// literal[1] ... field[n-1] literal[n].
struct PatternField {
  Role role = kSkip;
  bool bracketed = false;       // the value may come with its own "[...]" (Apache %t)
  bool ownQuotes = false;       // the value may come with its own quotes (HAProxy %{+Q}r)
  bool optionalBraces = false;  // "{...}" or nothing at all (HAProxy %hr, %hs)
  bool untilLastColon = false;  // an address followed by ":" and a port: IPv6 holds colons too
};
struct Pattern {
  std::vector<std::string> literals;  // fields.size() + 1 of them
  std::vector<PatternField> fields;
};

enum class Dialect { kApache, kNginx, kHaproxy };

// Compiles a format string. Apache's "%..." directives (modifiers "<", ">",
// "!", status lists and "{...}" arguments understood), nginx's "$name" and
// "${name}" variables, or HAProxy's "%xx" variables with "%{+Q}" and the
// like. Unknown directives and variables become fields that are skipped.
// Throws Error for a directive cut short ("%{" without "}", a lone "%" at
// the end) or a format without any field the checks need (a request).
Pattern CompilePattern(std::string_view format, Dialect dialect);

// Dialect kNginx when the text names a "$variable", else kApache.
Dialect GuessDialect(std::string_view format);

// Matches a line against the pattern; false when it does not fit. extra
// receives the number of bytes after the pattern's end (a log with more
// fields than the format names is still read).
bool MatchPattern(const Pattern& pattern, std::string_view line, RawFields& raw, size_t& extra);

// The role of a W3C "#Fields:" name, kSkip for names the checks do not read.
Role W3cRole(std::string_view name);
// The roles of the columns named by a "#Fields:" line (or by the bare list
// of names after it); names are separated by blanks or tabs.
std::vector<int> W3cColumns(std::string_view fieldsLine);

// Splits a timestamp into date and time: "10/Oct/2000:13:55:36 -0700" at
// its first ":", ISO "2024-01-02T03:04:05Z" at the "T", "2024-01-02 03:04:05"
// at the blank; epoch seconds ("1646861401.524") are written as UTC date and
// time into storage (which must have room for 40 more bytes). Other texts
// are a date without a time.
void SplitTimestamp(std::string_view stamp, std::string_view& date, std::string_view& time,
                    std::string& storage);

// Splits "METHOD target VERSION": the method up to the first blank, the
// version after the last when it starts with "HTTP/", the target between
// (blanks inside it stay). A text without a blank is a target alone.
void SplitRequestLine(std::string_view line, std::string_view& method, std::string_view& target,
                      std::string_view& version);

// JSON lines: a tree of key names, each leaf naming a role.
struct JsonNode {
  std::string name;
  Role role = kSkip;  // a leaf's role; kSkip for an object whose keys are looked into
  std::vector<JsonNode> children;
};
using JsonPlan = std::vector<JsonNode>;

// Adds a dotted key path ("request.remote_ip") for a role. Throws Error for
// an empty path or name, or a path that is both a leaf and an object.
void AddJsonPath(JsonPlan& plan, std::string_view path, Role role);

// A JSON parser with its padded copy of the line; one per thread.
struct JsonScratch;
// The scratch in slot, made on first use.
JsonScratch& ScratchIn(std::unique_ptr<JsonScratch>& slot);

// Reads one JSON object: strings are unescaped into storage (which must have
// room for the line's size more), numbers taken as written. False when the
// line is not a JSON object.
bool ReadJsonLine(const JsonPlan& plan, std::string_view line, RawFields& raw, std::string& storage,
                  JsonScratch& scratch);

// "http://host:80/a?b" gives "/a?b"; "https://host" gives "/"; other texts unchanged.
std::string_view WithoutOrigin(std::string_view target);

}  // namespace tervane::logformat
