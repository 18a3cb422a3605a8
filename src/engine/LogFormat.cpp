#include "engine/LogFormat.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/LineChecks.h"
#include "engine/LineRules.h"
#include "engine/LogFormatParts.h"

namespace tervane {

using namespace logformat;

struct LogFormat::Compiled {
  bool syslogPrefix = false;
  bool stripOrigin = false;
  // columns
  char separator = ' ';
  bool quotes = false;
  std::vector<std::pair<unsigned, Role>> columns;  // 1-based column, role; sorted
  // pattern, json, w3c
  Pattern pattern;
  JsonPlan json;
  std::vector<int> w3cColumns;  // the layout before any "#Fields:"
};

namespace {

constexpr const char* kRichKeys[] = {"format", "json",   "w3c",     "separator",   "quotes",
                                     "query",  "prefix", "dialect", "strip-origin"};

bool HasKey(const LineList& profile, std::string_view key) {
  for (const std::string& line : profile.Lines()) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && CompareText(std::string_view(line).substr(0, eq), key) == 0) return true;
  }
  return false;
}

bool Flag(const LineList& profile, const char* key) {
  const std::string value = LowerCase(profile.Value(key));
  if (value.empty() || value == "no" || value == "false" || value == "0") return false;
  if (value == "yes" || value == "true" || value == "1") return true;
  throw Error(std::string(key) + ": '" + value + "' is neither yes nor no");
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next column of line from pos, and pos moved past its separator.
std::string_view NextColumn(std::string_view line, size_t& pos, char separator, bool quotes) {
  if (pos > line.size()) return {};
  if (quotes && pos < line.size() && (line[pos] == '"' || line[pos] == '[')) {
    const char close = line[pos] == '"' ? '"' : ']';
    for (size_t q = pos + 1; q < line.size(); ++q) {
      if (close == '"' && line[q] == '\\') {
        ++q;
      } else if (line[q] == close && (q + 1 == line.size() || line[q + 1] == separator)) {
        std::string_view value = line.substr(pos + 1, q - pos - 1);
        pos = q + 2;
        return value;
      }
    }
  }
  size_t end = line.find(separator, pos);
  if (end == std::string_view::npos) end = line.size();
  std::string_view value = line.substr(pos, end - pos);
  pos = end + 1;
  return value;
}

// Skips a syslog header ("Feb  6 12:14:14 host haproxy[123]: ",
// "<134>2024-01-02T03:04:05+00:00 host tag: ") when the line has one.
std::string_view WithoutSyslogHeader(std::string_view line) {
  static constexpr const char* kMonths[] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                            "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
  bool header = !line.empty() && line[0] == '<';
  for (const char* month : kMonths) header = header || line.substr(0, 4) == month;
  header = header || (line.size() > 10 && IsDigits(line.substr(0, 4)) && line[4] == '-' && line[10] == 'T');
  if (!header) return line;
  const size_t colon = line.find(": ");
  return colon == std::string_view::npos ? std::string_view() : line.substr(colon + 2);
}

// Puts the raw values of a line into the fields the checks read.
LineKind Finish(const RawFields& raw, bool stripOrigin, LineFields& out) {
  std::string_view method = raw.value[kMethod], target = raw.value[kTarget], version = raw.value[kVersion];
  if (raw.seen[kRequestLine]) {
    std::string_view m, t, v;
    SplitRequestLine(raw.value[kRequestLine], m, t, v);
    if (!raw.seen[kMethod]) method = m;
    if (!raw.seen[kTarget]) target = t;
    if (!raw.seen[kVersion]) version = v;
  } else if (!raw.seen[kTarget]) {
    return LineKind::kUnreadable;
  }
  if (stripOrigin) target = WithoutOrigin(target);
  std::string_view query = raw.value[kQuery];
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  if (!query.empty() && query != "-") {
    const size_t at = out.storage.size();
    if (out.storage.size() + target.size() + 1 + query.size() > out.storage.capacity())
      return LineKind::kUnreadable;
    out.storage.append(target).append(1, '?').append(query);
    target = std::string_view(out.storage).substr(at);
  }
  if (raw.seen[kTimestamp]) {
    SplitTimestamp(raw.value[kTimestamp], out.date, out.time, out.storage);
  } else {
    out.date = raw.value[kDate];
    out.time = raw.value[kTime];
  }
  out.client = WithoutPort(raw.value[kClient]);
  out.method = method;
  out.request = target;
  out.version = version;
  out.status = raw.value[kStatus];
  return LineKind::kRequest;
}

}  // namespace

namespace logformat {

void SplitTimestamp(std::string_view v, std::string_view& date, std::string_view& time,
                    std::string& storage) {
  if (v.size() >= 2 && v.front() == '[' && v.back() == ']') v = v.substr(1, v.size() - 2);
  date = v;
  time = {};
  if (v.size() >= 12 && v[2] == '/' && v[6] == '/' && v[11] == ':') {  // 10/Oct/2000:13:55:36 -0700
    date = v.substr(0, 11);
    time = v.substr(12);
  } else if (v.size() >= 11 && v[4] == '-' && v[7] == '-' && (v[10] == 'T' || v[10] == ' ')) {
    date = v.substr(0, 10);
    time = v.substr(11);
  } else if (const size_t dot = v.find('.'); v.size() >= 9 &&
                                             IsDigits(v.substr(0, std::min(dot, v.size()))) &&
                                             (dot == std::string_view::npos || IsDigits(v.substr(dot + 1)))) {
    const std::string_view whole = v.substr(0, std::min(dot, v.size()));
    if (whole.size() > 12) return;  // no date of this world
    time_t seconds = 0;
    for (char c : whole) seconds = seconds * 10 + (c - '0');
    std::tm tm{};
    if (!gmtime_r(&seconds, &tm)) return;
    char text[48];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string_view frac = dot == std::string_view::npos ? std::string_view() : v.substr(dot, 4);
    if (n != 18 || storage.size() + 18 + frac.size() > storage.capacity()) return;
    const size_t at = storage.size();
    storage.append(text, 18).append(frac);
    const std::string_view kept(storage);
    date = kept.substr(at, 10);
    time = kept.substr(at + 10, 8 + frac.size());
  } else if (const size_t blank = v.find(' '); blank != std::string_view::npos) {
    date = v.substr(0, blank);
    time = v.substr(blank + 1);
  }
}

void SplitRequestLine(std::string_view line, std::string_view& method, std::string_view& target,
                      std::string_view& version) {
  method = version = {};
  target = line;
  const size_t first = line.find(' ');
  if (first == std::string_view::npos) return;
  method = line.substr(0, first);
  target = line.substr(first + 1);
  const size_t last = target.rfind(' ');
  if (last != std::string_view::npos && target.substr(last + 1, 5) == "HTTP/") {
    version = target.substr(last + 1);
    target = target.substr(0, last);
  }
}

std::string_view WithoutOrigin(std::string_view target) {
  size_t scheme = 0;
  if (target.substr(0, 7) == "http://") scheme = 7;
  if (target.substr(0, 8) == "https://") scheme = 8;
  if (!scheme) return target;
  const size_t slash = target.find('/', scheme);
  return slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
}

Role W3cRole(std::string_view name) {
  if (name == "date") return kDate;
  if (name == "time") return kTime;
  if (name == "c-ip") return kClient;
  if (name == "cs-method") return kMethod;
  if (name == "cs-uri-stem" || name == "cs-uri") return kTarget;
  if (name == "cs-uri-query") return kQuery;
  if (name == "cs-version" || name == "cs-protocol-version") return kVersion;
  if (name == "sc-status") return kStatus;
  return kSkip;
}

std::vector<int> W3cColumns(std::string_view fields) {
  if (fields.substr(0, 8) == "#Fields:") fields.remove_prefix(8);
  std::vector<int> columns;
  size_t pos = 0;
  while (pos < fields.size()) {
    const size_t start = fields.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    size_t end = fields.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = fields.size();
    columns.push_back(W3cRole(fields.substr(start, end - start)));
    pos = end;
  }
  return columns;
}

}  // namespace logformat

std::string_view WithoutPort(std::string_view client) {
  if (client.size() > 2 && client[0] == '[') {
    const size_t close = client.find("]:");
    if (close != std::string_view::npos && IsDigits(client.substr(close + 2)))
      return client.substr(1, close - 1);
    return client;
  }
  const size_t colon = client.find(':');
  if (colon == std::string_view::npos || client.find(':', colon + 1) != std::string_view::npos) return client;
  return IsDigits(client.substr(colon + 1)) ? client.substr(0, colon) : client;
}

std::string_view LastFieldsDirective(std::string_view bytes) {
  static constexpr std::string_view kFields = "#Fields:";
  std::string_view last;
  if (bytes.size() < kFields.size()) return last;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (const void* hit = memmem(p, static_cast<size_t>(end - p), kFields.data(), kFields.size())) {
    const char* at = static_cast<const char*>(hit);
    // A directive starts a line: only blanks (which the line rules skip)
    // may stand between it and a line end or the start of the bytes.
    const char* before = at;
    bool lineEnd = false;
    while (before > bytes.data() && IsBlank(before[-1])) lineEnd |= IsLineEnd(*--before);
    const bool afterMark = before - bytes.data() == 3 && std::string_view(bytes.data(), 3) == "\xEF\xBB\xBF";
    if (before == bytes.data() || afterMark || lineEnd) {
      const char* stop = at;
      while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
      last = std::string_view(at, static_cast<size_t>(stop - at));
    }
    p = at + kFields.size();
  }
  return last;
}

void ReadContext::SetFieldsDirective(std::string_view line) {
  if (format_.kind() != LogFormat::Kind::kW3c) return;
  columns_ = line.empty() ? format_.compiled_->w3cColumns : W3cColumns(line);
}

void ReadProfilePositions(const LineList& profile, FieldMap& map, const std::string& source) {
  // Each position is stored before the next key is read, so a faulty value
  // leaves the earlier positions updated. A field number outside 1 to 255
  // would silently pick another field (only its low 8 bits count): refused.
  auto position = [&](const char* key) { return ProfilePosition(profile, key, source); };
  map.date = position("date");
  map.time = position("time");
  map.ip = position("ip");
  map.method = position("method");
  map.request = position("request");
  map.version = position("version");
  map.status = position("status");
}

int32_t ProfilePosition(const LineList& profile, const char* key, const std::string& source) {
  const std::string text = profile.Value(key);
  const int32_t value = StrToInt(text);
  if (value < 1 || value > 255)
    throw Error(source + ": " + key + "=" + text + " is not a field number from 1 to 255");
  return value;
}

LogFormat::LogFormat() : compiled_(std::make_unique<Compiled>()) {}
LogFormat::~LogFormat() = default;
LogFormat::LogFormat(LogFormat&&) noexcept = default;
LogFormat& LogFormat::operator=(LogFormat&&) noexcept = default;

LogFormat LogFormat::FromPositions(const FieldMap& map) {
  LogFormat format;
  format.positions_ = map;
  return format;
}

bool LogFormat::IsRich(const LineList& profile) {
  return std::any_of(std::begin(kRichKeys), std::end(kRichKeys),
                     [&](const char* k) { return HasKey(profile, k); });
}

LogFormat LogFormat::FromProfile(const LineList& profile, const std::string& source) {
  LogFormat format;
  Compiled& c = *format.compiled_;
  c.syslogPrefix = LowerCase(profile.Value("prefix")) == "syslog";
  if (!c.syslogPrefix && !profile.Value("prefix").empty())
    throw Error("prefix: '" + profile.Value("prefix") + "' is not a known prefix (syslog)");
  c.stripOrigin = Flag(profile, "strip-origin");
  const char* kRoleKeys[] = {"date", "time", "ip", "method", "request", "query", "version", "status"};
  const Role kRoles[] = {kDate, kTime, kClient, kMethod, kTarget, kQuery, kVersion, kStatus};

  if (Flag(profile, "json")) {
    format.kind_ = Kind::kJson;
    bool request = false;
    for (size_t i = 0; i < std::size(kRoleKeys); ++i) {
      std::string path = profile.Value(kRoleKeys[i]);
      if (path.empty()) continue;
      // One key holding date and time together ("ts", "StartUTC").
      Role role = kRoles[i] == kTime && profile.Value("date").empty() ? kTimestamp : kRoles[i];
      AddJsonPath(c.json, path, role);
      request = request || role == kTarget;
    }
    if (!request) throw Error("json: no key names the request (request=...)");
  } else if (Flag(profile, "w3c")) {
    format.kind_ = Kind::kW3c;
    c.w3cColumns = W3cColumns(profile.Value("fields"));
  } else if (const std::string text = profile.Value("format"); !text.empty()) {
    format.kind_ = Kind::kPattern;
    const std::string dialect = LowerCase(profile.Value("dialect"));
    Dialect d = GuessDialect(text);
    if (dialect == "haproxy")
      d = Dialect::kHaproxy;
    else if (dialect == "nginx")
      d = Dialect::kNginx;
    else if (dialect == "apache")
      d = Dialect::kApache;
    else if (!dialect.empty())
      throw Error("dialect: '" + dialect + "' is not one of apache, nginx, haproxy");
    c.pattern = CompilePattern(text, d);
  } else {
    FieldMap& m = format.positions_;
    ReadProfilePositions(profile, m, source);
    if (!IsRich(profile)) return format;
    format.kind_ = Kind::kColumns;
    const std::string separator = LowerCase(profile.Value("separator"));
    if (separator == "tab")
      c.separator = '\t';
    else if (!separator.empty() && separator != "space")
      throw Error("separator: '" + separator + "' is neither space nor tab");
    c.quotes = Flag(profile, "quotes");
    auto add = [&](int32_t position, Role role) {
      if (FieldMap::Field(position)) c.columns.emplace_back(FieldMap::Field(position), role);
    };
    if (m.method == m.request && m.request == m.version) {
      add(m.request, kRequestLine);
    } else {
      add(m.method, kMethod);
      add(m.request, kTarget);
      add(m.version, kVersion);
    }
    if (m.date == m.time) {
      add(m.date, kTimestamp);
    } else {
      add(m.date, kDate);
      add(m.time, kTime);
    }
    add(m.ip, kClient);
    add(m.status, kStatus);
    if (!profile.Value("query").empty()) add(ProfilePosition(profile, "query", source), kQuery);
    std::sort(c.columns.begin(), c.columns.end());
  }
  return format;
}

LineKind LogFormat::Read(std::string_view line, LineFields& out, ReadContext& context) const {
  out.date = out.time = out.client = out.method = out.request = out.version = out.status = {};
  out.storage.clear();
  out.extra = 0;
  if (kind_ == Kind::kPositions) {
    const FieldMap& m = positions_;
    out.request = LineField(line, m.request);
    if (out.request.empty()) return LineKind::kUnreadable;
    out.date = LineField(line, m.date);
    out.time = LineField(line, m.time);
    out.client = LineField(line, m.ip);
    out.method = LineField(line, m.method);
    out.version = LineField(line, m.version);
    out.status = LineField(line, m.status);
    return LineKind::kRequest;
  }
  const Compiled& c = *compiled_;
  // A log written as UTF-8 may open with a byte order mark (IIS does).
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (c.syslogPrefix) line = WithoutSyslogHeader(line);
  // Room for every unescaped or joined text, so views into storage stay put.
  out.storage.reserve(2 * line.size() + 64);
  RawFields raw;
  switch (kind_) {
    case Kind::kColumns: {
      size_t pos = 0;
      unsigned column = 0;
      std::string_view value;
      for (const auto& [wanted, role] : c.columns) {
        for (; column < wanted && pos <= line.size(); ++column)
          value = NextColumn(line, pos, c.separator, c.quotes);
        if (column < wanted) break;  // the line has fewer columns
        raw.Set(role, value);
      }
      break;
    }
    case Kind::kPattern: {
      size_t extra = 0;
      if (!MatchPattern(c.pattern, line, raw, extra)) return LineKind::kUnreadable;
      out.extra = extra;
      break;
    }
    case Kind::kJson:
      if (!ReadJsonLine(c.json, line, raw, out.storage, ScratchIn(context.json_)))
        return LineKind::kUnreadable;
      break;
    case Kind::kW3c: {
      if (!line.empty() && line[0] == '#') {
        if (line.substr(0, 8) == "#Fields:") context.SetFieldsDirective(line);
        return LineKind::kDirective;
      }
      const char separator = line.find('\t') != std::string_view::npos ? '\t' : ' ';
      size_t pos = 0;
      for (int role : context.columns_) {
        // A line with fewer columns than its "#Fields:" names is no line of this layout.
        if (pos > line.size()) return LineKind::kUnreadable;
        raw.Set(static_cast<Role>(role), NextColumn(line, pos, separator, false));
      }
      break;
    }
    case Kind::kPositions:
      break;
  }
  return Finish(raw, c.stripOrigin, out);
}

}  // namespace tervane
