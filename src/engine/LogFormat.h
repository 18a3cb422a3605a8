// Log formats beyond fixed field positions: a compiled, read-only reader that
// takes the fields the checks and the report need out of one log line.
//
// A format is built once from a profile's lines (FromProfile) or from field
// positions (FromPositions), then only read: Read() is const and may run on
// several threads at once, each with its own ReadContext and LineFields.
//
// Kinds of format:
//   positions  today's "name=N" profiles: fields at single spaces (the scan's
//              fast path reads these itself, with LineField);
//   columns    positions plus separator=tab, quotes=yes (quoted and bracketed
//              fields count as one column), query=N, strip-origin=yes;
//   pattern    a server's own format string: format= Apache LogFormat
//              ("%h %l %u %t \"%r\" %>s %b") or nginx log_format
//              ("$remote_addr - $remote_user [$time_local] \"$request\" ...");
//              dialect=haproxy reads HAProxy's log-format variables instead;
//   json       one JSON object per line, json=yes, a key path per field
//              ("client=request.remote_ip");
//   w3c        w3c=yes: columns named by the "#Fields:" directive, which may
//              change in mid-file; fields= gives the layout before any.
// Any kind may add prefix=syslog (a syslog header before the server's text).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FieldMap.h"
#include "engine/Text.h"

namespace tervane {

// The fields of one line. Views point into the line or into storage; they
// stay valid until the next Read into the same LineFields (and the line).
struct LineFields {
  std::string_view date, time, client, method, request, version, status;
  std::string storage;  // joined or unescaped texts
  size_t extra = 0;     // bytes after the end of a format string's last field
};

// What Read found on a line.
enum class LineKind {
  kRequest,     // a request line: the fields are set
  kDirective,   // a W3C directive ("#Fields:", "#Date:" ...): no request
  kUnreadable,  // the line does not have the format's shape
};

class LogFormat;
namespace logformat {
struct JsonScratch;
}

// Per-thread working memory of a reader, and the W3C column layout in force.
class ReadContext {
 public:
  explicit ReadContext(const LogFormat& format);
  ~ReadContext();
  ReadContext(const ReadContext&) = delete;
  ReadContext& operator=(const ReadContext&) = delete;

  // Puts the layout of a "#Fields:" directive line in force (W3C formats;
  // others ignore it). An empty text restores the format's own layout.
  void SetFieldsDirective(std::string_view line);

 private:
  friend class LogFormat;
  const LogFormat& format_;
  std::vector<int> columns_;                      // W3C: role of each column (-1: none)
  std::unique_ptr<logformat::JsonScratch> json_;  // the JSON parser, made on first use
};

class LogFormat {
 public:
  enum class Kind { kPositions, kColumns, kPattern, kJson, kW3c };

  // A format reading fields at the given positions (single spaces).
  static LogFormat FromPositions(const FieldMap& map);

  // True when the profile's lines describe more than positions (a format=,
  // json=, w3c=, separator=, quotes=, query=, strip-origin= or prefix= key).
  static bool IsRich(const LineList& profile);

  // Compiles a profile (source names it in messages: its path). Positions
  // keys are read as ReadProfilePositions reads them. A profile that is not
  // rich gives a positions format. Throws Error naming the key for a format
  // string, key path or field list that cannot be used.
  static LogFormat FromProfile(const LineList& profile, const std::string& source = "profile");

  Kind kind() const { return kind_; }
  // The positions of a positions or columns format.
  const FieldMap& positions() const { return positions_; }
  // True when lines may carry directives that change later lines' reading
  // (W3C): a block reader must tell each block the "#Fields:" line in force.
  bool Stateful() const { return kind_ == Kind::kW3c; }

  // Reads one line (no line end). Never throws; the fields are empty for
  // a directive or an unreadable line.
  LineKind Read(std::string_view line, LineFields& out, ReadContext& context) const;

  ~LogFormat();
  LogFormat(LogFormat&&) noexcept;
  LogFormat& operator=(LogFormat&&) noexcept;

  struct Compiled;  // the kind's program, private to the implementation

 private:
  LogFormat();
  Kind kind_ = Kind::kPositions;
  FieldMap positions_;
  std::unique_ptr<Compiled> compiled_;
  friend class ReadContext;
};

// Reads the seven position keys of a profile in the order date, time, ip,
// method, request, version, status, each with StrToInt and stored at once:
// a missing or malformed value throws Error("'<value>' is not a valid
// integer value"), a number outside 1 to 255 Error("<source>: <key>=<value>
// is not a field number from 1 to 255"); the positions before it stay changed.
void ReadProfilePositions(const LineList& profile, FieldMap& map, const std::string& source);
// One position key read that way.
int32_t ProfilePosition(const LineList& profile, const char* key, const std::string& source);

// The last "#Fields:" directive line in bytes (split into lines by the line
// rules, so blanks may stand before it), or an empty view when there is
// none. For block readers of W3C logs.
std::string_view LastFieldsDirective(std::string_view bytes);

// A client field holding "address:port" ("192.0.2.1:5555", "[2001:db8::1]:443")
// without its port; any other text unchanged.
std::string_view WithoutPort(std::string_view client);

}  // namespace tervane
