// The format readers on their own: format strings of each dialect, quoted
// columns, JSON lines, W3C layouts, and the small helpers they share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CheckedLines.h"
#include "engine/ClientField.h"
#include "engine/LogFormat.h"
#include "engine/LogFormatParts.h"

namespace tervane {
namespace {

// Each string is one "key=value" line of a profile. An Error thrown while the profile is compiled
// passes through to the caller, which the test of unusable profiles relies on.
LogFormat Compile(std::vector<std::string> profile) {
  return LogFormat::FromProfile(LineList(std::move(profile)));
}

// "date|time|client|method|request|version|status", or "unreadable" / "directive".
std::string ReadLine(const LogFormat& format, std::string_view line, ReadContext& context) {
  // The fields are joined into an owned string before returning, so no result depends on how long
  // the line or the context lives.
  LineFields f;
  switch (format.Read(line, f, context)) {
    case LineKind::kUnreadable:
      return "unreadable";
    case LineKind::kDirective:
      return "directive";
    case LineKind::kRequest:
      break;
  }
  std::string out(f.date);
  for (std::string_view v : {f.time, f.client, f.method, f.request, f.version, f.status})
    out.append("|").append(v);
  return out;
}

// Uses a new context for each line, so nothing carries over from an earlier one. W3C logs need the
// form above with a shared context, because there a directive sets the layout for the lines after
// it.
std::string ReadLine(const LogFormat& format, std::string_view line) {
  ReadContext context(format);
  return ReadLine(format, line, context);
}

// One profile, one log line and the text that ReadLine must give for them; a field the line does
// not supply is empty between its bars.
struct PatternCase {
  std::vector<std::string> profile;
  std::string line;
  std::string want;
};

// Some results are easy to misread. Escapes such as \x22 stay as written. When a time is spread
// over several fields, the milliseconds and the zone are read past but do not appear in the
// result. A query of "-" adds nothing to the path, while "a=1" gives "/p?a=1". With prefix=syslog
// the text up to the program's "]: " is passed over before the format applies, and a captured
// header block such as {a b} is one field despite its blank.
TEST(LogFormat, FormatStringsOfEachDialect) {
  const std::string kCommon = R"(format=%h %l %u %t "%r" %>s %b)";
  const std::vector<PatternCase> cases = {
      {{kCommon},
       R"(1.2.3.4 - - [01/Jan/2024:10:00:00 +0000] "GET /a HTTP/1.1" 200 5)",
       "01/Jan/2024|10:00:00 +0000|1.2.3.4|GET|/a|HTTP/1.1|200"},
      // A request that is no HTTP at all (a TLS hello), blanks in it: one field still.
      {{kCommon},
       R"(1.2.3.4 - - [01/Jan/2024:10:00:00 +0000] "\x16\x03\x01 a b" 400 0)",
       R"(01/Jan/2024|10:00:00 +0000|1.2.3.4|\x16\x03\x01|a b||400)"},
      {{kCommon},
       R"(1.2.3.4 - - [01/Jan/2024:10:00:00 +0000] "-" 408 0)",
       "01/Jan/2024|10:00:00 +0000|1.2.3.4||-||408"},
      // A user name with a blank shifts nothing after it.
      {{R"(format=%h %l "%u" %t "%r" %>s %b)"},
       R"(1.2.3.4 - "a b" [01/Jan/2024:10:00:00 +0000] "GET / HTTP/1.0" 200 1)",
       "01/Jan/2024|10:00:00 +0000|1.2.3.4|GET|/|HTTP/1.0|200"},
      // A time without its brackets is still read up to the next blank.
      {{kCommon},
       R"(1.2.3.4 - - 01/Jan/2024:10:00:00 "GET / HTTP/1.1" 200 5)",
       "01/Jan/2024|10:00:00|1.2.3.4|GET|/|HTTP/1.1|200"},
      {{kCommon}, R"(1.2.3.4 - - [01/Jan/2024:10:00:00 +0000] "GET / HTTP/1.1)", "unreadable"},
      {{kCommon}, "", "unreadable"},
      // Method, path, query and protocol apart; a time of the server's own shape.
      {{R"(format=%a [%{%Y-%m-%d %H:%M:%S}t] "%m %U%q %H" %s)"},
       R"(::1 [2024-01-01 10:00:00] "POST /a?x=1 HTTP/2.0" 201)",
       "2024-01-01|10:00:00|::1|POST|/a?x=1|HTTP/2.0|201"},
      {{R"(format=$remote_addr [$time_iso8601] "$request_method $request_uri $server_protocol" ${status})"},
       R"(10.0.0.1 [2024-02-03T04:05:06+00:00] "GET /x?y=\x22z\x22 HTTP/1.1" 404)",
       R"(2024-02-03|04:05:06+00:00|10.0.0.1|GET|/x?y=\x22z\x22|HTTP/1.1|404)"},
      {{R"(format=%h [%{%d/%b/%Y %T}t.%{msec_frac}t %{%z}t] "%r" %>s)"},
       R"(1.2.3.4 [01/Jan/2024 10:00:00.123 +0100] "GET / HTTP/1.1" 200)",
       "01/Jan/2024|10:00:00|1.2.3.4|GET|/|HTTP/1.1|200"},
      {{"format=$remote_addr $uri $args $status"}, "10.0.0.1 /p a=1 200", "||10.0.0.1||/p?a=1||200"},
      {{"format=$remote_addr $uri $args $status"}, "10.0.0.1 /p - 200", "||10.0.0.1||/p||200"},
      {{"format=%ci:%cp [%tr] %ST %{+Q}r", "dialect=haproxy"},
       R"([::ffff:1.2.3.4]:80 [06/Feb/2009:12:14:14.655] 200 "GET / HTTP/1.1")",
       "06/Feb/2009|12:14:14.655|[::ffff:1.2.3.4]|GET|/|HTTP/1.1|200"},
      {{"format=%ci:%cp %ST %hr %{+Q}r", "dialect=haproxy", "prefix=syslog"},
       R"(<134>Feb  6 12:14:14 lb haproxy[1]: 10.0.1.2:33317 503 {a b} "GET /x HTTP/1.1")",
       "||10.0.1.2|GET|/x|HTTP/1.1|503"},
      {{"format=%ci:%cp %ST %hr %{+Q}r", "dialect=haproxy", "prefix=syslog"},
       R"(Feb  6 12:14:14 lb haproxy[1]: no colon)",
       "unreadable"},
  };
  for (const PatternCase& c : cases) {
    // The trace names the profile and the line, since the joined fields in a failure message would
    // not tell which case they belong to.
    SCOPED_TRACE(c.profile.front() + "  <-  " + c.line);
    EXPECT_EQ(ReadLine(Compile(c.profile), c.line), c.want);
  }
}

// Fields after the last one in the format do not make a line unreadable; they only show up in the
// count of extra bytes.
TEST(LogFormat, ExtraFieldsAreReadAndCounted) {
  const LogFormat common = Compile({R"(format=%h %l %u %t "%r" %>s %b)"});
  LineFields f;
  ReadContext context(common);
  ASSERT_EQ(common.Read(R"(1.2.3.4 - - [01/Jan/2024:10:00:00 +0000] "GET / HTTP/1.1" 200 5 "-" "curl/8")", f,
                        context),
            LineKind::kRequest);
  // The count covers everything after the 5, with the blanks: 1 + 3 for the "-" and 1 + 8 for
  // "curl/8" make 13.
  EXPECT_EQ(f.extra, 13u);
}

// A profile is refused when it is compiled, before any line is read, and the whole message is
// compared because it has to tell the user which setting to change.
TEST(LogFormat, ProfilesThatCannotBeUsedSayWhy) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"format=%h %{User-agent"}, "format: \"%{\" without \"}\""},
      {{"format=%h %"}, "format: a \"%\" ends the format string"},
      {{"format=%h %>s"},
       "format: no field holds the request (Apache %r or %U, nginx $request or $request_uri)"},
      {{"format=%r", "dialect=iis"}, "dialect: 'iis' is not one of apache, nginx, haproxy"},
      {{"json=yes", "ip=a"}, "json: no key names the request (request=...)"},
      {{"json=yes", "request=a..b"}, "json: an empty key name in a key path"},
      {{"json=yes", "request=a", "ip=a.b"}, "json: the key \"a\" is named for two fields"},
      {{"json=maybe", "request=a"}, "json: 'maybe' is neither yes nor no"},
      {{"separator=comma", "date=1", "time=1", "ip=1", "method=1", "request=1", "version=1", "status=1"},
       "separator: 'comma' is neither space nor tab"},
      {{"query=2", "date=1", "time=1", "ip=x", "method=1", "request=1", "version=1", "status=1"},
       "'x' is not a valid integer value"},
  };
  for (const auto& [profile, message] : cases) {
    SCOPED_TRACE(profile.front());
    try {
      Compile(profile);
      // This failure is not fatal, so the remaining profiles are still tried; FAIL would leave the
      // test at the first one.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// Several fields may name the same column, which is then split: column 1 gives date and time, and
// column 3 gives method, request and version. When column 3 holds a single word, as with the
// unclosed quote, that word is the request and the method stays empty.
TEST(LogFormat, QuotedColumnsAndTabs) {
  const LogFormat alb = Compile({"quotes=yes", "strip-origin=yes", "date=1", "time=1", "ip=2", "method=3",
                                 "request=3", "version=3", "status=4", "query=5"});
  EXPECT_EQ(ReadLine(alb, R"(2024-01-01T00:00:00Z 1.2.3.4:5 "GET https://h:443/a b HTTP/1.1" 200 x=1)"),
            "2024-01-01|00:00:00Z|1.2.3.4|GET|/a b?x=1|HTTP/1.1|200");
  // An unclosed quote: the column ends at the next blank as usual.
  EXPECT_EQ(ReadLine(alb, R"(2024-01-01T00:00:00Z 1.2.3.4 "GET 200 -)"),
            "2024-01-01|00:00:00Z|1.2.3.4||\"GET||200");
  // Two columns cannot fill a profile that names column 5, so the line is refused rather than read
  // with empty fields.
  EXPECT_EQ(ReadLine(alb, "2024-01-01T00:00:00Z 1.2.3.4"), "unreadable");
  // With tabs as separator a blank is an ordinary byte, so "/a b" stays one column without quotes.
  const LogFormat tabs = Compile(
      {"separator=tab", "date=1", "time=2", "ip=3", "method=4", "request=5", "version=6", "status=7"});
  EXPECT_EQ(ReadLine(tabs, "d\tt\t1.2.3.4\tGET\t/a b\tHTTP/1.1\t200"), "d|t|1.2.3.4|GET|/a b|HTTP/1.1|200");
}

TEST(LogFormat, JsonLines) {
  // The keys come in another order than in the profile, and "c.ip" is a path into a nested object.
  const LogFormat json =
      Compile({"json=yes", "ip=c.ip", "time=t", "method=m", "request=r", "query=q", "status=s"});
  EXPECT_EQ(
      ReadLine(
          json,
          R"({"s":404,"r":"/a\"b\u00e9","q":"x=<y>","m":"GET","c":{"ip":"1.2.3.4:99"},"t":"2024-01-01T10:00:00Z"})"),
      "2024-01-01|10:00:00Z|1.2.3.4|GET|/a\"b\xc3\xa9?x=<y>||404");
  // A number as time is taken as seconds since 1970 in UTC, so 1700000000 becomes 2023-11-14
  // 22:13:20. Missing keys leave their fields empty as long as there is a request.
  EXPECT_EQ(ReadLine(json, R"({"t":1700000000,"r":"/"})"), "2023-11-14|22:13:20|||/||");
  EXPECT_EQ(ReadLine(json, R"({"r":null,"c":"not an object"})"), "unreadable");  // no request
  // The object is never closed. The next two lines are a valid array and no JSON at all; neither
  // is an object, so both are unreadable too.
  EXPECT_EQ(ReadLine(json, R"({"r":"/a")"), "unreadable");
  EXPECT_EQ(ReadLine(json, R"(["r"])"), "unreadable");
  EXPECT_EQ(ReadLine(json, "1.2.3.4 - - [x] \"GET / HTTP/1.1\" 200 1"), "unreadable");
}

TEST(LogFormat, W3cLayoutsFollowTheFieldsDirective) {
  const LogFormat w3c = Compile({"w3c=yes"});
  // All reads down to the byte order mark cases share this context, so their order matters: each
  // line is split by the latest #Fields directive before it.
  ReadContext context(w3c);
  EXPECT_EQ(ReadLine(w3c, "2024-01-01 00:00:00 1.2.3.4 GET / 200", context), "unreadable");  // no layout yet
  EXPECT_EQ(ReadLine(w3c, "#Fields: date time c-ip cs-method cs-uri-stem sc-status", context), "directive");
  EXPECT_EQ(ReadLine(w3c, "2024-01-01 00:00:00 1.2.3.4 GET / 200", context),
            "2024-01-01|00:00:00|1.2.3.4|GET|/||200");
  // A second directive replaces the layout completely. Date, time and method are not in it, so
  // they are empty for the next line instead of keeping their old columns.
  EXPECT_EQ(ReadLine(w3c, "#Fields: cs-uri c-ip sc-status cs-version", context), "directive");
  EXPECT_EQ(ReadLine(w3c, "/a?b=1 1.2.3.4 403 HTTP/1.1", context), "||1.2.3.4||/a?b=1|HTTP/1.1|403");
  // The layout still holds, but the tabs now part the columns and the blank in "/a b" does not.
  // The "-" of the version is passed on as it stands.
  EXPECT_EQ(ReadLine(w3c, "/a b\t1.2.3.4\t403\t-", context), "||1.2.3.4||/a b|-|403");  // tabs (CloudFront)
  EXPECT_EQ(ReadLine(w3c, "/a 1.2.3.4", context), "unreadable");  // fewer columns than the layout names
  // Other "#" lines are directives as well and are not counted as unreadable.
  EXPECT_EQ(ReadLine(w3c, "#Date: 2024-01-01 00:00:00", context), "directive");

  const std::string bytes = "#Fields: a\r\nx\n#Fields: date c-ip\nline\n#Field: no\n";
  // The last match wins over the earlier "#Fields: a", and its line end is not part of the result.
  // "#Field: no" comes later but lacks the s, so it does not match.
  EXPECT_EQ(LastFieldsDirective(bytes), "#Fields: date c-ip");
  EXPECT_EQ(LastFieldsDirective("x #Fields: not at a line start"), "");
  // Blanks before a line are skipped by the line rules, so the directive still starts its line.
  EXPECT_EQ(LastFieldsDirective("x\n \t#Fields: c-ip\n"), "#Fields: c-ip");
  EXPECT_EQ(LastFieldsDirective("  #Fields: c-ip\n"), "#Fields: c-ip");
  // A file written as UTF-8 may open with a byte order mark.
  EXPECT_EQ(LastFieldsDirective("\xEF\xBB\xBF#Fields: c-ip cs-uri-stem\n1.2.3.4 /a\n"),
            "#Fields: c-ip cs-uri-stem");
  // A new context has no layout yet, so the request line below can only be read if the directive
  // behind the byte order mark was understood.
  ReadContext fresh(w3c);
  EXPECT_EQ(ReadLine(w3c, "\xEF\xBB\xBF#Fields: c-ip cs-uri-stem", fresh), "directive");
  EXPECT_EQ(ReadLine(w3c, "1.2.3.4 /a", fresh), "||1.2.3.4||/a||");
}

// The block checks count directives and unreadable lines as lines, check
// only requests, and start from the layout they are given.
TEST(LogFormat, BlocksStartFromTheLayoutInForce) {
  const LogFormat w3c = Compile({"w3c=yes"});
  // One pattern, "<" with the description "xss", is enough to make each readable request below
  // raise an alert.
  const LineChecker checker(LineList(), PathSet(), LineList(std::vector<std::string>{"< xss"}));
  CheckedBlock block;
  CheckBlock("1.2.3.4 /<a>\n#Fields: cs-uri-stem c-ip\n/<b> 5.6.7.8\n/<short>\n", checker, w3c,
             "#Fields: c-ip cs-uri-stem", block);
  EXPECT_EQ(block.lineCount, 4u);
  EXPECT_EQ(block.unreadable, 1u);
  ASSERT_EQ(block.alerts.size(), 2u);
  EXPECT_EQ(block.alerts[0].line, 0u);
  EXPECT_EQ(block.alerts[0].fields->request, "/<a>");
  EXPECT_EQ(block.alerts[1].line, 2u);
  // This is the second column of its line; under the starting layout it would have been taken for
  // the request.
  EXPECT_EQ(block.alerts[1].fields->client, "5.6.7.8");
}

TEST(LogFormatHelpers, ClientsTimestampsAndRequestLines) {
  const std::vector<std::pair<std::string, std::string>> ports = {{"1.2.3.4:80", "1.2.3.4"},
                                                                  {"[2001:db8::1]:443", "2001:db8::1"},
                                                                  {"2001:db8::1", "2001:db8::1"},
                                                                  {"host:8080", "host"},
                                                                  {"1.2.3.4:", "1.2.3.4:"},
                                                                  {"1.2.3.4:x", "1.2.3.4:x"},
                                                                  {"[::1]", "[::1]"},
                                                                  {"", ""}};
  // A port goes only when it is made of digits and the colon before it is clear. A bare IPv6
  // address keeps its last group, and brackets are removed only together with a port, so "[::1]"
  // stays as it is.
  for (const auto& [in, out] : ports) EXPECT_EQ(WithoutPort(in), out) << in;

  // A decimal number is read as seconds since 1970, with the fraction cut to three digits:
  // .5241024 gives .524. What cannot be read as a time, such as the 14-digit number, comes back
  // whole as the date with an empty time.
  const std::vector<std::tuple<std::string, std::string, std::string>> stamps = {
      {"[10/Oct/2000:13:55:36 -0700]", "10/Oct/2000", "13:55:36 -0700"},
      {"2024-01-02T03:04:05.5Z", "2024-01-02", "03:04:05.5Z"},
      {"2024-01-02 03:04:05", "2024-01-02", "03:04:05"},
      {"1646861401.5241024", "2022-03-09", "21:30:01.524"},
      {"99999999999999", "99999999999999", ""},
      {"yesterday", "yesterday", ""},
      {"", "", ""}};
  for (const auto& [in, date, time] : stamps) {
    std::string storage;
    // For a converted number the two views cannot point into the input, so the text is built in
    // storage. The reserved room keeps it from moving while it is written, and storage has to
    // outlive the checks below.
    storage.reserve(64);
    std::string_view d, t;
    logformat::SplitTimestamp(in, d, t, storage);
    EXPECT_EQ(d, date) << in;
    EXPECT_EQ(t, time) << in;
  }

  std::string_view m, t, v;
  logformat::SplitRequestLine("GET /a b HTTP/1.1", m, t, v);
  EXPECT_EQ(std::string(m) + "|" + std::string(t) + "|" + std::string(v), "GET|/a b|HTTP/1.1");
  // The last word is no protocol, so it stays in the target. The variables are reused, so the call
  // also has to empty v, which still holds HTTP/1.1.
  logformat::SplitRequestLine("GET /a b", m, t, v);
  EXPECT_EQ(std::string(m) + "|" + std::string(t) + "|" + std::string(v), "GET|/a b|");

  EXPECT_EQ(logformat::WithoutOrigin("http://h:80/a?b"), "/a?b");
  // An origin with no path asks for the root, so the result is "/" and not an empty request.
  EXPECT_EQ(logformat::WithoutOrigin("https://h"), "/");
  EXPECT_EQ(logformat::WithoutOrigin("/x"), "/x");
}

TEST(ClientField, HostNamesAndAddresses) {
  // Labels may be all digits or end in a hyphen, as long as the last one is not a number.
  for (const char* good : {"192.0.2.1", "2001:db8::1", "a.b", "crawl-66-249-66-1.googlebot.com", "x1.example",
                           "1.2.example", "h-.example"})
    EXPECT_TRUE(IsWellFormedClient(good)) << good;
  for (const char* bad : {"", "localhost", "1.2.3.999", "a..b", ".a.b", "a.b.", "a_b.example", "a.b:80",
                          "a.123", "-", "a b.example"})
    EXPECT_FALSE(IsWellFormedClient(bad)) << bad;
  EXPECT_FALSE(IsHostName(std::string(64, 'a') + ".example"));  // a label longer than 63
}

}  // namespace
}  // namespace tervane
