// Every shipped profile reads lines written the way its server writes them
// (lines after the vendors' documented examples), with the request, query,
// client, time and status where the checks and the report expect them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/FormatCatalog.h"

namespace tervane {
namespace {

// Two tests run the profile files of the source tree through the format reader. The first loads
// one profile per row of kCases, feeds it the row's lines through a single read context, and
// compares seven fields of the last line with the texts the row expects. The second loads the
// whole catalog and checks that each profile's example line is readable, both by the profile
// itself and by whichever profile detection picks for it. Each row starts from a freshly loaded
// entry and context, so no row depends on one before it. The build has to define
// TERVANE_SOURCE_DIR as a string, since the data path is formed from it.
const std::string kProgramDir = std::string(TERVANE_SOURCE_DIR) + "/data/";

// The rows of kCases fill this by position and every member is a string, so two swapped values
// still compile and show up only as failed comparisons. The same order is used again when the test
// builds its own Expected from the fields it read. An empty string means the field must come back
// empty, as version does for an IIS layout without cs-version.
struct Expected {
  std::string date, time, client, method, request, version, status;
};

// One row of the table. A profile may have several rows, each for a different shape of line, such
// as an IPv6 client, an escaped quote or a missing query.
struct Case {
  // Passed to LoadFormatEntry as it stands, so it has to be the name under which the catalog knows
  // the profile; a renamed profile fails at the has_value check.
  const char* profile;
  std::vector<std::string> lines;  // directives first when the format has them; the last line is checked
  Expected want;
};

const std::vector<Case>
    kCases =
        {
            {"Apache Common",
             {R"L(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /apache_pb.gif HTTP/1.0" 200 2326)L"},
             {"10/Oct/2000", "13:55:36 -0700", "127.0.0.1", "GET", "/apache_pb.gif", "HTTP/1.0", "200"}},
            {"Apache Common",  // a host name in the client field, a request with blanks in it
             {R"L(crawl-66-249-66-1.googlebot.com - - [10/Oct/2000:13:55:36 -0700] "GET /a b/c.php?x=1 HTTP/1.1" 404 209)L"},
             {"10/Oct/2000", "13:55:36 -0700", "crawl-66-249-66-1.googlebot.com", "GET", "/a b/c.php?x=1",
              "HTTP/1.1", "404"}},
            {"Apache Combined",
             {R"L(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /apache_pb.gif?a=<b> HTTP/1.0" 200 2326 "http://www.example.com/start.html" "Mozilla/4.08 [en] (Win98; I ;Nav)")L"},
             {"10/Oct/2000", "13:55:36 -0700", "127.0.0.1", "GET", "/apache_pb.gif?a=<b>", "HTTP/1.0",
              "200"}},
            {"Apache Combined",  // Apache escapes a quote in the request as \"
             {R"L(2001:db8::7 - - [01/Feb/2024:10:00:00 +0100] "GET /q?\"x\" HTTP/1.1" 400 226 "-" "say \"hi\"")L"},
             {"01/Feb/2024", "10:00:00 +0100", "2001:db8::7", "GET", R"L(/q?\"x\")L", "HTTP/1.1", "400"}},
            {"Apache vhost_combined",
             {R"L(www.example.com:80 203.0.113.9 - - [10/Oct/2000:13:55:36 -0700] "POST /cgi-bin/test.cgi HTTP/1.1" 500 612 "-" "Mozilla/5.0")L"},
             {"10/Oct/2000", "13:55:36 -0700", "203.0.113.9", "POST", "/cgi-bin/test.cgi", "HTTP/1.1",
              "500"}},
            {"Nginx Default",  // nginx writes a quote in the request as \x22; a bad request as "-" ... here a
                               // real one
             {R"L(192.0.2.10 - - [12/Mar/2024:06:25:14 +0000] "GET /search?q=\x22test\x22 HTTP/1.1" 200 615 "-" "Mozilla/5.0 (X11; Linux x86_64)")L"},
             {"12/Mar/2024", "06:25:14 +0000", "192.0.2.10", "GET", R"L(/search?q=\x22test\x22)L", "HTTP/1.1",
              "200"}},
            {"Lighttpd Default",
             {R"L(192.0.2.4 www.example.org - [01/Jan/2024:00:00:01 +0000] "GET /index.php?id=1' HTTP/1.1" 200 1234 "-" "curl/8.5.0")L"},
             {"01/Jan/2024", "00:00:01 +0000", "192.0.2.4", "GET", "/index.php?id=1'", "HTTP/1.1", "200"}},
            {"Traefik Common",
             {R"L(192.0.2.20 - - [10/Oct/2023:13:55:36 +0000] "GET /api/items?id=3 HTTP/1.1" 200 1234 "-" "curl/8.0.1" 42 "web-router@docker" "http://10.0.0.5:80" 3ms)L"},
             {"10/Oct/2023", "13:55:36 +0000", "192.0.2.20", "GET", "/api/items?id=3", "HTTP/1.1", "200"}},
            {"Traefik JSON",
             {R"L({"ClientAddr":"192.0.2.30:52345","ClientHost":"192.0.2.30","ClientPort":"52345","ClientUsername":"-","DownstreamContentSize":19,"DownstreamStatus":404,"Duration":71840,"RequestAddr":"example.com","RequestHost":"example.com","RequestMethod":"GET","RequestPath":"/foo?x=\u003cscript\u003e","RequestPort":"-","RequestProtocol":"HTTP/1.1","RequestScheme":"http","RetryAttempts":0,"StartLocal":"2024-01-01T12:00:00.123456789+01:00","StartUTC":"2024-01-01T11:00:00.123456789Z","entryPointName":"web","level":"info","msg":"","time":"2024-01-01T12:00:00+01:00"})L"},
             {"2024-01-01", "11:00:00.123456789Z", "192.0.2.30", "GET", "/foo?x=<script>", "HTTP/1.1",
              "404"}},
            {"Caddy JSON",
             {R"L({"level":"info","ts":1646861401.5241024,"logger":"http.log.access.log0","msg":"handled request","request":{"remote_ip":"127.0.0.1","remote_port":"41342","client_ip":"127.0.0.1","proto":"HTTP/2.0","method":"GET","host":"localhost","uri":"/wp-login.php?x=1","headers":{"User-Agent":["curl/7.82.0"],"Accept":["*/*"]},"tls":{"resumed":false,"version":772,"proto":"h2","server_name":"example.com"}},"bytes_read":0,"user_id":"","duration":0.000929675,"size":10900,"status":200,"resp_headers":{"Server":["Caddy"]}})L"},
             {"2022-03-09", "21:30:01.524", "127.0.0.1", "GET", "/wp-login.php?x=1", "HTTP/2.0", "200"}},
            {"IIS W3C Extended",
             {"#Software: Microsoft Internet Information Services 10.0", "#Version: 1.0",
              "#Date: 2024-01-01 00:00:00",
              "#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
              "cs(User-Agent) "
              "cs(Referer) sc-status sc-substatus sc-win32-status time-taken",
              "2024-01-01 00:00:01 10.0.0.5 GET /default.aspx id=5' 443 - 203.0.113.7 "
              "Mozilla/5.0+(Windows+NT+10.0) - 200 0 "
              "0 15"},
             {"2024-01-01", "00:00:01", "203.0.113.7", "GET", "/default.aspx?id=5'", "", "200"}},
            {"IIS W3C Extended",  // a site's own layout, read from its #Fields line; no query: "-"
             {"#Fields: date time s-sitename s-ip cs-method cs-uri-stem cs-uri-query s-port c-ip cs-version "
              "sc-status sc-bytes",
              "2024-01-01 00:00:02 W3SVC1 10.0.0.5 HEAD /scripts/..%c0%af../winnt/system32/cmd.exe - 80 "
              "198.51.100.9 "
              "HTTP/1.1 404 1245"},
             {"2024-01-01", "00:00:02", "198.51.100.9", "HEAD", "/scripts/..%c0%af../winnt/system32/cmd.exe",
              "HTTP/1.1", "404"}},
            {"IIS W3C Extended (IIS 7 to 8)",  // no #Fields line: the profile's own layout
             {"2012-05-02 17:42:15 172.16.0.2 GET /images/logo.png a=1 80 - 198.51.100.4 "
              "Mozilla/5.0+(Windows+NT+6.1) 304 0 0 "
              "31"},
             {"2012-05-02", "17:42:15", "198.51.100.4", "GET", "/images/logo.png?a=1", "", "304"}},
            {"Amazon CloudFront",
             {"#Version: 1.0",
              "#Fields: date time x-edge-location sc-bytes c-ip cs-method cs(Host) cs-uri-stem sc-status "
              "cs(Referer) "
              "cs(User-Agent) cs-uri-query cs(Cookie) x-edge-result-type x-edge-request-id x-host-header "
              "cs-protocol cs-bytes "
              "time-taken x-forwarded-for ssl-protocol ssl-cipher x-edge-response-result-type "
              "cs-protocol-version fle-status "
              "fle-encrypted-fields c-port time-to-first-byte x-edge-detailed-result-type sc-content-type "
              "sc-content-len "
              "sc-range-start sc-range-end",
              "2019-12-04\t21:02:31\tLAX1\t392\t192.0.2.100\tGET\td111111abcdef8.cloudfront.net\t/"
              "index.html\t200\t-\t"
              "Mozilla/5.0%20(Windows%20NT%2010.0)\tq=%3Cscript%3E\t-\tHit\tSOX4xwn4XV6Q4rgb7XiVGOHms\t"
              "d111111abcdef8.cloudfront.net\thttps\t23\t0.001\t-\tTLSv1.2\tECDHE-RSA-AES128-GCM-"
              "SHA256\tHit\tHTTP/2.0\t-\t-\t"
              "11040\t0.001\tHit\ttext/html\t78\t-\t-"},
             {"2019-12-04", "21:02:31", "192.0.2.100", "GET", "/index.html?q=%3Cscript%3E", "HTTP/2.0",
              "200"}},
            {"AWS ALB",
             {R"L(http 2018-07-02T22:23:00.186641Z app/my-loadbalancer/50dc6c495c0c9188 192.168.131.39:2817 10.0.0.1:80 0.000 0.001 0.000 200 200 34 366 "GET http://www.example.com:80/?a=1 HTTP/1.1" "curl/7.46.0" - - arn:aws:elasticloadbalancing:us-east-2:123456789012:targetgroup/my-targets/73e2d6bc24d8a067 "Root=1-58337262-36d228ad5d99923122bbe354" "-" "-" 0 2018-07-02T22:22:48.364000Z "forward" "-" "-" "10.0.0.1:80" "200" "-" "-")L"},
             {"2018-07-02", "22:23:00.186641Z", "192.168.131.39", "GET", "/?a=1", "HTTP/1.1", "200"}},
            {"AWS ALB",  // an IPv6 client with its port, a user agent with blanks
             {R"L(https 2024-02-01T10:00:00.000001Z app/lb/50dc6c495c0c9188 [2001:db8::5]:40000 10.0.0.1:80 0.000 0.001 0.000 403 403 34 366 "POST https://api.example.com:443/login HTTP/2.0" "Mozilla/5.0 (X11)" ECDHE-RSA-AES128-GCM-SHA256 TLSv1.2 arn:x "Root=1-1" "api.example.com" "arn:y" 0 2024-02-01T10:00:00.000000Z "forward" "-" "-" "10.0.0.1:80" "403" "-" "-")L"},
             {"2024-02-01", "10:00:00.000001Z", "2001:db8::5", "POST", "/login", "HTTP/2.0", "403"}},
            {"AWS Classic ELB",
             {R"L(2015-05-13T23:39:43.945958Z my-loadbalancer 192.168.131.39:2817 10.0.0.1:80 0.000073 0.001048 0.000057 200 200 0 29 "GET http://www.example.com:80/cgi-bin/test-cgi?* HTTP/1.1" "curl/7.38.0" - -)L"},
             {"2015-05-13", "23:39:43.945958Z", "192.168.131.39", "GET", "/cgi-bin/test-cgi?*", "HTTP/1.1",
              "200"}},
            {"Amazon S3 Server Access",
             {R"L(79a59df900b949e55d96a1e698fbacedfd6e09d98eacf8f8d5218e7cd47ef2be DOC-EXAMPLE-BUCKET1 [06/Feb/2019:00:00:38 +0000] 192.0.2.3 79a59df900b949e55d96a1e698fbacedfd6e09d98eacf8f8d5218e7cd47ef2be 3E57427F3EXAMPLE REST.GET.VERSIONING - "GET /DOC-EXAMPLE-BUCKET1?versioning HTTP/1.1" 200 - 113 - 7 - "-" "S3Console/0.4" - s9lzHYrFp76ZVxRcpX9+5cjAnEH2ROuNkd2BHfIa6UkFVdtjf5mKR3/eTPFvsiP/XV/VLi31234= SigV4 ECDHE-RSA-AES128-GCM-SHA256 AuthHeader DOC-EXAMPLE-BUCKET1.s3.us-west-1.amazonaws.com TLSV1.2)L"},
             {"06/Feb/2019", "00:00:38 +0000", "192.0.2.3", "GET", "/DOC-EXAMPLE-BUCKET1?versioning",
              "HTTP/1.1", "200"}},
            {"HAProxy HTTP",
             {R"L(Feb  6 12:14:14 localhost haproxy[14389]: 10.0.1.2:33317 [06/Feb/2009:12:14:14.655] http-in static/srv1 10/0/30/69/109 200 2750 - - ---- 1/1/1/1/0 0/0 {1wt.eu} {} "GET /index.html HTTP/1.1")L"},
             {"06/Feb/2009", "12:14:14.655", "10.0.1.2", "GET", "/index.html", "HTTP/1.1", "200"}},
            {"HAProxy HTTP",  // no header captures, no syslog header (logged to standard output), IPv6 client
             {R"L(2001:db8::1:51234 [06/Feb/2009:12:14:15.001] http-in static/srv2 0/0/1/2/3 404 120 - - ---- 2/2/0/0/0 0/0 "GET /etc/passwd HTTP/1.1")L"},
             {"06/Feb/2009", "12:14:15.001", "2001:db8::1", "GET", "/etc/passwd", "HTTP/1.1", "404"}},
            // Lines of the profiles that were positions before they named their formats.
            {"Nginx Default",
             {R"~(203.0.113.7 - - [10/Oct/2026:13:55:36 +0000] "POST /login?next=%2F HTTP/1.1" 302 154 "-" )~"
              R"~("Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0")~"},
             {"10/Oct/2026", "13:55:36 +0000", "203.0.113.7", "POST", "/login?next=%2F", "HTTP/1.1", "302"}},
            {"Lighttpd Default",
             {R"~(203.0.113.7 www.example.com - [10/Oct/2026:13:55:36 +0000] "GET /index.html HTTP/1.1" 200 4096 "-" )~"
              R"~("Wget/1.21.4")~"},
             {"10/Oct/2026", "13:55:36 +0000", "203.0.113.7", "GET", "/index.html", "HTTP/1.1", "200"}},
            {"Traefik Common",
             {R"~(203.0.113.7 - - [10/Oct/2026:13:55:36 +0000] "GET /api/health HTTP/2.0" 200 2 "-" "kube-probe/1.29" )~"
              R"~(42 "api@kubernetes" "http://10.42.0.15:8080" 3ms)~"},
             {"10/Oct/2026", "13:55:36 +0000", "203.0.113.7", "GET", "/api/health", "HTTP/2.0", "200"}},
            {"Apache vhost_combined",
             {R"~(www.example.com:443 203.0.113.7 - - [10/Oct/2026:13:55:36 +0000] "GET /wp-login.php HTTP/1.1" 404 )~"
              R"~(196 "-" "curl/8.5.0")~"},
             {"10/Oct/2026", "13:55:36 +0000", "203.0.113.7", "GET", "/wp-login.php", "HTTP/1.1", "404"}},
            {"IIS W3C Extended",
             {"2026-10-10 13:55:36 192.0.2.10 GET /default.aspx id=7 443 - 203.0.113.7 "
              "Mozilla/5.0+(Windows+NT+10.0;+Win64;+x64) https://www.example.com/ 200 0 0 15"},
             {"2026-10-10", "13:55:36", "203.0.113.7", "GET", "/default.aspx?id=7", "", "200"}},
            {"IIS W3C Extended (IIS 7 to 8)",
             {"2026-10-10 13:55:36 192.0.2.10 GET /scripts/..%c1%1c../winnt/system32/cmd.exe /c+dir 80 - "
              "203.0.113.7 Mozilla/4.0+(compatible;+MSIE+6.0) 404 0 2 31"},
             {"2026-10-10", "13:55:36", "203.0.113.7", "GET",
              "/scripts/..%c1%1c../winnt/system32/cmd.exe?/c+dir", "", "404"}},
            {"Amazon S3 Server Access",
             {"79a59df900b949e55d96a1e698fbacedfd6e09d98eacf8f8d5218e7cd47ef2be amzn-s3-demo-bucket "
              "[06/Feb/2026:00:00:38 +0000] 203.0.113.7 arn:aws:iam::123456789012:user/alice "
              "3E57427F3EXAMPLE "
              R"~(REST.GET.VERSIONING - "GET /amzn-s3-demo-bucket?versioning HTTP/1.1" 200 - 113 - 7 - "-" "S3Console/0.4" )~"
              "- s9lzHYrFp76ZVxRcpX9+5cjAnEH2ROuNkd2BHfIa6UkFVdtjf5mKR3/eTPFvsiP/XV/VLi31234= SigV4 "
              "ECDHE-RSA-AES128-GCM-SHA256 AuthHeader amzn-s3-demo-bucket.s3.us-west-1.amazonaws.com TLSV1.2 "
              "- -"},
             {"06/Feb/2026", "00:00:38 +0000", "203.0.113.7", "GET", "/amzn-s3-demo-bucket?versioning",
              "HTTP/1.1", "200"}},
};

TEST(ShippedFormats, ReadTheirServersLines) {
  for (const Case& c : kCases) {
    // The line is part of the trace because profile names repeat in the table. The std::string in
    // the middle is needed, since two plain character pointers can't be added. back() requires at
    // least one line in every row.
    SCOPED_TRACE(c.profile + std::string(": ") + c.lines.back());
    std::optional<FormatEntry> entry = LoadFormatEntry(kProgramDir, c.profile);
    // Fatal on purpose, since entry is dereferenced next. A fatal check returns from the whole
    // test, so the rows after a failing one are not run.
    ASSERT_TRUE(entry.has_value());
    // Shared by all lines of one row, so that the column layout announced by a #Fields line is
    // still known when the request line is read. It is made anew for each row: the IIS rows
    // without directives must be read with the profile's own layout, not one left over from an
    // earlier row.
    ReadContext context(*entry->format);
    // Reused for the directive lines too, but its contents are compared only after the last line
    // has been read.
    LineFields f;
    // Stops before the last line. Writing i + 1 < size() avoids subtracting from an unsigned size,
    // and a row with a single line skips the loop. For CloudFront it runs twice, for #Version and
    // #Fields.
    for (size_t i = 0; i + 1 < c.lines.size(); ++i)
      EXPECT_EQ(entry->format->Read(c.lines[i], f, context), LineKind::kDirective);
    // Fatal because the field comparisons below mean nothing unless the line was recognised as a
    // request.
    ASSERT_EQ(entry->format->Read(c.lines.back(), f, context), LineKind::kRequest);
    // The fields are converted to strings in the member order of Expected; keep both orders the
    // same when a field is added.
    const Expected got{std::string(f.date),   std::string(f.time),    std::string(f.client),
                       std::string(f.method), std::string(f.request), std::string(f.version),
                       std::string(f.status)};
    // Bracketed times are split at the first colon, so 10/Oct/2000:13:55:36 -0700 gives the date
    // 10/Oct/2000, with the month name left as written. Caddy has no date text at all: its ts of
    // 1646861401.5241024 seconds since 1970 must come out as 2022-03-09.
    EXPECT_EQ(got.date, c.want.date);
    // The zone stays with the time where the line has one, as in "13:55:36 -0700" or a trailing Z.
    // For Traefik JSON the UTC start is expected, 11:00:00.123456789Z, not the local 12:00:00.
    // Caddy's fraction .5241024 is cut to milliseconds, giving 21:30:01.524 in UTC.
    EXPECT_EQ(got.time, c.want.time);
    EXPECT_EQ(got.client, c.want.client);
    EXPECT_EQ(got.method, c.want.method);
    EXPECT_EQ(got.request, c.want.request);
    // Where the request is quoted, the version is what follows its last blank; "GET /a b/c.php?x=1
    // HTTP/1.1" thus keeps the blank inside the path.
    EXPECT_EQ(got.version, c.want.version);
    // Compared as text, also where the log holds a JSON number, as with Traefik's DownstreamStatus
    // of 404.
    EXPECT_EQ(got.status, c.want.status);
  }
}

// Each profile's example= line is read by it, and detection on it picks a
// profile that reads it as well as it does.
TEST(ShippedFormats, ExamplesAreReadAndDetected) {
  // Collects what the loader has to report about the profile files; the shipped set must leave it
  // empty.
  std::vector<std::string> problems;
  const std::vector<FormatEntry> catalog = LoadFormatCatalog(kProgramDir, &problems);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // A lower bound, so adding a profile doesn't break the test. It equals the number of different
  // profile names in kCases, and it keeps the loop below from passing just because nothing was
  // loaded.
  EXPECT_GE(catalog.size(), 15u);
  for (const FormatEntry& entry : catalog) {
    SCOPED_TRACE(entry.name);
    // A profile without an example can't be checked by this test, so a new profile file needs one.
    ASSERT_FALSE(entry.example.empty());
    // With one line in the sample, a good count of 1 means that the whole sample was read.
    const std::vector<std::string> sample{entry.example};
    EXPECT_EQ(ScoreSample(*entry.format, sample).good, 1u);
    // The result is an index into the catalog passed in, so it may be used only with that same
    // vector.
    std::optional<size_t> chosen = DetectFormat(catalog, sample);
    ASSERT_TRUE(chosen.has_value());
    // The chosen profile need not be the entry itself. Some formats share a layout, such as the
    // Nginx Default and Apache Combined lines above, and one example can't tell them apart. The
    // chosen name is printed on failure to show which profile won.
    EXPECT_EQ(ScoreSample(*catalog[*chosen].format, sample).good, 1u) << catalog[*chosen].name;
  }
}

}  // namespace
}  // namespace tervane
