// Format strings of Apache, nginx and HAProxy, compiled into literals and
// fields, and the matcher that reads a line with them.
#include <algorithm>
#include <cstring>

#include "engine/LogFormatParts.h"
#include "engine/Text.h"

namespace tervane::logformat {

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Literals and fields alternate, starting and ending with a literal, so there is always one
// literal more than fields: literals[i] stands before fields[i] and literals[i + 1] after it. "%h
// %t" gives the literals "", " ", "" around two fields. MatchPattern indexes by this rule, so a
// field must be added only through Field().
struct Builder {
  Pattern pattern;
  Builder() { pattern.literals.emplace_back(); }
  void Literal(char c) { pattern.literals.back() += c; }
  void Field(PatternField field) {
    pattern.fields.push_back(field);
    pattern.literals.emplace_back();
  }
};

Role ApacheRole(char letter, std::string_view argument, bool final) {
  switch (letter) {
    case 'h':
    case 'a':
      return kClient;
    case 't':
      return kTimestamp;
    case 'r':
      return kRequestLine;
    case 'm':
      return kMethod;
    case 'U':
      return kTarget;
    case 'q':
      return kQuery;
    case 'H':
      return kVersion;
    case 's':
      // "%s" and "%>s" give the status; "%{x}s" is skipped unless ">" marks it as final.
      return final || argument.empty() ? kStatus : kSkip;
    default:
      return kSkip;
  }
}

// Names are compared whole, so "request_time" is not taken for "request" and falls through to
// kSkip.
Role NginxRole(std::string_view name) {
  if (name == "remote_addr") return kClient;
  if (name == "time_local" || name == "time_iso8601" || name == "msec") return kTimestamp;
  if (name == "request") return kRequestLine;
  if (name == "request_method") return kMethod;
  if (name == "request_uri" || name == "uri" || name == "document_uri") return kTarget;
  if (name == "args" || name == "query_string") return kQuery;
  if (name == "server_protocol") return kVersion;
  if (name == "status") return kStatus;
  return kSkip;
}

// Letter case counts here: "tr" is a time stamp, while "Tr" falls through to kSkip.
Role HaproxyRole(std::string_view name) {
  if (name == "ci") return kClient;
  if (name == "tr" || name == "t" || name == "trg" || name == "trl" || name == "T" || name == "Tl")
    return kTimestamp;
  if (name == "r") return kRequestLine;
  if (name == "HM") return kMethod;
  if (name == "HU" || name == "HP") return kTarget;
  if (name == "HQ") return kQuery;
  if (name == "HV") return kVersion;
  if (name == "ST") return kStatus;
  return kSkip;
}

// Takes the literal byte at f[i], or "%%" as one "%"; false at the start of
// a directive, with i on the byte after its "%".
bool TakeLiteral(std::string_view f, size_t& i, Builder& b) {
  if (f[i] != '%') {
    b.Literal(f[i]);
    return true;
  }
  if (++i == f.size()) throw Error("format: a \"%\" ends the format string");
  if (f[i] != '%') return false;
  // i stays on the second "%", and the caller's ++i steps past it.
  b.Literal('%');
  return true;
}

void CompileApache(std::string_view f, Builder& b) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (TakeLiteral(f, i, b)) continue;
    std::string_view argument;
    bool final = false;
    // Modifiers: "<" / ">" (original or final request), "!" and status
    // lists ("%400,501{User-agent}i"), then an optional "{argument}".
    while (i < f.size() &&
           (f[i] == '<' || f[i] == '>' || f[i] == '!' || f[i] == ',' || (f[i] >= '0' && f[i] <= '9'))) {
      if (f[i] == '>') final = true;
      ++i;
    }
    if (i < f.size() && f[i] == '{') {
      size_t close = f.find('}', i);
      if (close == std::string_view::npos) throw Error("format: \"%{\" without \"}\"");
      argument = f.substr(i + 1, close - i - 1);
      i = close + 1;
    }
    // The step lands on the second letter, so "%^ti" is looked up as "i" and skipped. Stopping at
    // the "t" would make it a time stamp. It may also pass the end of the format, which the next
    // check catches.
    if (i < f.size() && f[i] == '^') i += 2;  // %^ti, %^to: two letters
    if (i >= f.size()) throw Error("format: a directive is cut short at the end");
    PatternField field;
    field.role = ApacheRole(f[i], argument, final);
    if (f[i] == 'a' && argument == "c") field.role = kClient;
    // %t writes "[...]" itself; %{strftime}t writes just the time.
    field.bracketed = f[i] == 't' && argument.empty();
    b.Field(field);
  }
}

void CompileNginx(std::string_view f, Builder& b) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '$') {
      b.Literal(f[i]);
      continue;
    }
    std::string_view name;
    if (i + 1 < f.size() && f[i + 1] == '{') {
      size_t close = f.find('}', i);
      if (close == std::string_view::npos) throw Error("format: \"${\" without \"}\"");
      name = f.substr(i + 2, close - i - 2);
      i = close;
    } else {
      size_t end = i + 1;
      while (end < f.size() && IsNameChar(f[end])) ++end;
      // A "$" with no name after it is ordinary text.
      if (end == i + 1) {
        b.Literal('$');
        continue;
      }
      name = f.substr(i + 1, end - i - 1);
      // Left on the name's last character, because the loop's ++i moves on to the byte after it.
      // The "{" branch stops on the "}" for the same reason.
      i = end - 1;
    }
    b.Field({NginxRole(name)});
  }
}

void CompileHaproxy(std::string_view f, Builder& b) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (TakeLiteral(f, i, b)) continue;
    PatternField field;
    if (f[i] == '{') {
      size_t close = f.find('}', i);
      if (close == std::string_view::npos) throw Error("format: \"%{\" without \"}\"");
      // The flag only permits quotes: MatchPattern reads a quoted value when the line has a quote
      // at the field's start, and otherwise treats the field like one without the flag.
      field.ownQuotes = f.substr(i, close - i).find('Q') != std::string_view::npos;
      i = close + 1;
    }
    if (i < f.size() && f[i] == '[') {  // %[sample] expressions
      size_t close = f.find(']', i);
      if (close == std::string_view::npos) throw Error("format: \"%[\" without \"]\"");
      i = close;
      b.Field(field);
      continue;
    }
    size_t end = i;
    while (end < f.size() && IsNameChar(f[end])) ++end;
    if (end == i) throw Error("format: a directive is cut short");
    std::string_view name = f.substr(i, end - i);
    i = end - 1;
    field.role = HaproxyRole(name);
    // These two print as one "{...}" group, or as nothing at all when nothing was captured.
    field.optionalBraces = name == "hr" || name == "hs";
    b.Field(field);
  }
}

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
  // The bound comes first because substr throws when at lies past the end. At exactly the end,
  // only an empty prefix matches.
  return at <= text.size() && text.substr(at).starts_with(prefix);
}

// The closing quote of a quoted value starting at pos (after the opening
// quote), skipping backslash escapes: the first quote at which `after`
// starts (the format's own quote included), or, with afterQuote, the first
// followed by `after`.
size_t ClosingQuote(std::string_view line, size_t pos, std::string_view after, bool afterQuote = false) {
  // In /a"b" 200 with `after` being a quote and a blank, the quote before b is passed over, as b
  // follows it, and the second one closes the value. Without this test a stray quote in a request
  // would cut it short.
  for (size_t q = pos; q < line.size(); ++q) {
    if (line[q] == '\\') {
      // Skips the escaped byte too, so an escaped quote cannot close the value, while a quote
      // after an escaped backslash can.
      ++q;
    } else if (line[q] == '"' && StartsWith(line, q + afterQuote, after)) {
      return q;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// Never answers kHaproxy: a HAProxy format also uses "%" and would be taken for Apache, so the
// caller has to name that dialect itself. Writing i + 1 < size() keeps the empty format from
// wrapping below zero.
Dialect GuessDialect(std::string_view format) {
  for (size_t i = 0; i + 1 < format.size(); ++i)
    if (format[i] == '$' && (IsNameChar(format[i + 1]) || format[i + 1] == '{')) return Dialect::kNginx;
  return Dialect::kApache;
}

Pattern CompilePattern(std::string_view format, Dialect dialect) {
  Builder b;
  switch (dialect) {
    case Dialect::kApache:
      CompileApache(format, b);
      break;
    case Dialect::kNginx:
      CompileNginx(format, b);
      break;
    case Dialect::kHaproxy:
      CompileHaproxy(format, b);
      break;
  }
  Pattern& p = b.pattern;
  bool request = false;
  for (size_t i = 0; i < p.fields.size(); ++i) {
    request = request || p.fields[i].role == kRequestLine || p.fields[i].role == kTarget;
    // In "%ci:%cp" the address may be IPv6 and hold colons itself, so the first ":" is no sure
    // end. Only a literal of exactly ":" sets this.
    if (p.fields[i].role == kClient && p.literals[i + 1] == ":") p.fields[i].untilLastColon = true;
  }
  if (!request)
    throw Error("format: no field holds the request (Apache %r or %U, nginx $request or $request_uri)");
  return std::move(b.pattern);
}

// Reads the line from left to right without backtracking. Each branch below sets the value as
// [begin, end) and leaves pos where the next literal has to start. The order of the branches
// matters, since a field may satisfy several tests. On false, raw may already hold the fields read
// before the mismatch.
bool MatchPattern(const Pattern& pattern, std::string_view line, RawFields& raw, size_t& extra) {
  const std::vector<std::string>& lit = pattern.literals;
  if (!StartsWith(line, 0, lit[0])) return false;
  size_t pos = lit[0].size();
  for (size_t i = 0; i < pattern.fields.size(); ++i) {
    const PatternField& field = pattern.fields[i];
    const std::string& next = lit[i + 1];
    const bool last = i + 1 == pattern.fields.size();
    // The quotes belong to the neighbouring literals, as in "\"%r\"", so the value must be read
    // with its escapes and not just up to the next quote.
    const bool quotedByFormat = !lit[i].empty() && lit[i].back() == '"' && !next.empty() && next[0] == '"';
    size_t begin = pos, end;
    if (field.bracketed && pos < line.size() && line[pos] == '[') {
      size_t close = line.find(']', pos);
      if (close == std::string_view::npos) return false;
      begin = pos + 1;
      end = close;
      pos = close + 1;
    } else if (field.ownQuotes && pos < line.size() && line[pos] == '"') {
      size_t close = ClosingQuote(line, pos + 1, next, true);
      if (close == std::string_view::npos) return false;
      begin = pos + 1;
      end = close;
      pos = close + 1;
    } else if (field.optionalBraces) {
      if (pos < line.size() && line[pos] == '{') {
        size_t close = line.find('}', pos);
        if (close == std::string_view::npos) return false;
        // The value keeps its braces, as begin still points at the "{".
        end = pos = close + 1;
      } else {
        end = pos;
        // HAProxy leaves out an empty capture together with its blank.
        if (next == " " && !StartsWith(line, pos, next)) continue;
      }
    } else if (quotedByFormat) {
      end = ClosingQuote(line, pos, next);
      if (end == std::string_view::npos) return false;
      pos = end;
    } else if (next.empty() && !last) {
      // Two fields with nothing between: only a path and its query ("%U%q")
      // can be told apart, at the "?".
      const std::string& after = lit[i + 2];
      // For "%U%q " and the line "/a?b=1 200" the limit is 6 and the "?" is at 2, so the path is
      // "/a" and the query field then reads "?b=1". With no "?" before the limit the path takes it
      // all and the query is empty. If the second field is no query, the first stays empty and the
      // second gets the text. Index i + 2 exists because this is not the last field.
      size_t limit = after.empty() ? line.size() : line.find(after, pos);
      if (limit == std::string_view::npos) return false;
      end = pos;
      if (pattern.fields[i + 1].role == kQuery) end = std::min(line.find('?', pos), limit);
      pos = end;
    } else if (next.empty()) {
      // The format's last field: a log may carry more fields than the format names.
      end = line.find_first_of(" \t", pos);
      if (end == std::string_view::npos) end = line.size();
      pos = end;
    } else if (field.untilLastColon) {
      // "2001:db8::1:51234 " is searched back from the blank, which leaves "2001:db8::1" as the
      // address. A colon before pos belongs to an earlier field, such as a time, and counts as a
      // mismatch.
      size_t stop = line.find(' ', pos);
      size_t colon = line.substr(0, stop).rfind(':');
      if (colon == std::string_view::npos || colon < pos) return false;
      end = pos = colon;
    } else {
      end = line.find(next, pos);
      if (end == std::string_view::npos) return false;
      pos = end;
    }
    // A time written in pieces ("%{%d/%b/%Y %T}t.%{msec_frac}t") is shown by its first.
    if (!(field.role == kTimestamp && raw.seen[kTimestamp]))
      raw.Set(field.role, line.substr(begin, end - begin));
    // Branches that searched for the literal pass this at once. It matters for those that stopped
    // at a bracket, a brace or their own closing quote, where other text may follow.
    if (!StartsWith(line, pos, next)) return false;
    pos += next.size();
  }
  // Bytes left after the last literal do not fail the match; the caller learns their number and
  // can judge the fit.
  extra = line.size() - pos;
  return true;
}

}  // namespace tervane::logformat
