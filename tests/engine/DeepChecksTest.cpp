#include <gtest/gtest.h>

#include "engine/DeepChecks.h"

namespace tervane {
namespace {

TEST(RequestShape, MethodsProxyFormsAndForeignBytes) {
  struct Case {
    std::string method, request;
    RequestShape shape;
  } cases[] = {
      {"\"GET", "/", RequestShape::kPlain},
      {"POST", "/login", RequestShape::kPlain},
      {"\"OPTIONS", "*", RequestShape::kPlain},
      {"", "/", RequestShape::kPlain},      // a format without a method field
      {"\"-\"", "", RequestShape::kPlain},  // a connection that sent nothing
      {"-", "", RequestShape::kPlain},
      {"\"PUT", "/shell.jsp/", RequestShape::kRareMethod},
      {"\"PUT", "/up/x.PHP::$DATA", RequestShape::kRareMethod},
      {"\"DELETE", "/test.txt?x=1", RequestShape::kRareMethod},
      {"\"PUT", "/api/v1/items/7", RequestShape::kPlain},  // an API's own resources
      {"\"DELETE", "/assets/logo.png", RequestShape::kPlain},
      {"\"PROPFIND", "/", RequestShape::kRareMethod},
      {"\"TRACK", "/", RequestShape::kRareMethod},
      {"\"get", "/", RequestShape::kUnknownMethod},
      {"\"SSH-2.0-Go", "", RequestShape::kUnknownMethod},
      {"\"CONNECT", "example.com:443", RequestShape::kProxyRequest},
      {"\"GET", "http://example.com/", RequestShape::kProxyRequest},
      {"\"GET", "HTTPS://example.com:443/", RequestShape::kProxyRequest},
      {"\"GET", "/r?u=http://example.com/", RequestShape::kPlain},
      {"\"\\x16\\x03\\x01\\x00\\xa5\\x01\\x00\\x00\\xa1\\x03\\x03\"", "", RequestShape::kNonHttpBytes},
      {"\"\\x03\\x00\\x00/*\\xe0\\x00\\x00\\x00\\x00\\x00Cookie:", "mstshash=Administr",
       RequestShape::kNonHttpBytes},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(ClassifyRequestShape(c.method, c.request)), static_cast<int>(c.shape))
        << c.method << " " << c.request;

  // Letters, digits and dots need no encoding in a path; "-", "_" and "~" do
  // in old encoders, and the query is a form's to encode as it likes.
  for (const char* evasive : {"/%2egit/config", "/admi%6E/actuator;", "/index.js%70"})
    EXPECT_TRUE(PathEncodesPlainCharacter(evasive)) << evasive;
  for (const char* plain : {"/%7Euser/menu%5fen.jpg?x=a%2Eb&y=%41", "/caf%C3%A9/%20x%2", "/a%2", "%"})
    EXPECT_FALSE(PathEncodesPlainCharacter(plain)) << plain;
}

// A server may log its own site's requests in absolute form: the host most
// of a log's first lines name is the site's, and its requests are no proxy
// requests; other hosts, and CONNECT, still are.
TEST(RequestShape, TheSitesOwnHostInAbsoluteForm) {
  EXPECT_EQ(AbsoluteFormHost("http://User@WWW.Example.org:8080/a?b"), "example.org");
  EXPECT_EQ(AbsoluteFormHost("HTTPS://[2001:db8::1]/"), "[2001:db8::1]");
  EXPECT_EQ(AbsoluteFormHost("http://example.org@evil.test/"), "evil.test");
  EXPECT_EQ(AbsoluteFormHost("/a?u=http://example.org/"), "");
  EXPECT_EQ(AbsoluteFormHost("example.org:443"), "");

  using Requests = std::vector<std::string_view>;
  EXPECT_EQ(SiteHostOf(Requests{"http://www.site.test/", "http://site.test/a", "/b", "http://site.test:80/c",
                                "http://other.test/", "/d"}),
            "site.test");
  EXPECT_EQ(SiteHostOf(Requests{"http://site.test/", "http://site.test/a", "/b", "/c", "/d", "/e"}), "");
  EXPECT_EQ(SiteHostOf(Requests{"http://a.test/", "http://b.test/", "http://c.test/"}), "");
  EXPECT_EQ(SiteHostOf(Requests{}), "");

  DeepChecks deep{PathSet(), LineList(), ExpressionRules()};
  deep.SetSiteHost("site.test");
  struct Case {
    const char* method;
    const char* request;
    bool fires;
  } cases[] = {
      {"\"GET", "http://www.site.test/index.php", false},
      {"\"POST", "http://site.test:80/xmlrpc.php", false},
      {"\"GET", "http://proxy-check.test/testproxy.php", true},
      {"\"GET", "http://site.test@proxy-check.test/", true},
      {"\"CONNECT", "site.test:443", true},
      {"\"PROPFIND", "http://site.test/dav/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(deep.CheckShape(c.method, c.request).Fires(), c.fires) << c.request;
}

PathSet Known(std::initializer_list<const char*> paths) {
  PathSet set;
  for (const char* p : paths) set.Insert(p);
  return set;
}

TEST(DeepChecks, OrderOfTheChecksOnTheDecodedRequest) {
  DeepChecks deep(Known({"/cgi-bin/phf", "/scripts/..%c0%af../winnt/system32/cmd.exe", "/%c0%af/", "/a"}),
                  LineList({"etc/passwd File_Access", "/phf Phf_Pattern", "< Cross_Site_Scripting_Attack"}),
                  ExpressionRules(ParseExpressionRules(
                      LineList({"\\bor\\s+\\d+\\s*=\\s*\\d+ SQL_Boolean_Test", "\\.(bak|old)$ Backup_File",
                                ";\\s*whoami Shell_Command", "/etc/passwd Passwd", "\\.env\\b Env_File"}))));
  struct Case {
    std::string method, request, description;
  } cases[] = {
      {"\"GET", "/plain/page.html", "-"},
      {"\"GET", "/CGI-BIN/PHF", "Vulnerability_Scanning"},              // letter case
      {"\"GET", "/cgi-bin/phf?Qalias=x%0a", "Vulnerability_Scanning"},  // with a query string
      {"\"GET", "/cgi-bin/phf?Qalias=x", "-"},                          // but not an ordinary one
      {"\"GET", "/blog/cgi-bin/phf?x=1", "-"},
      {"\"GET", "/blog/cgi-bin/phf", "Vulnerability_Scanning"},  // behind a prefix
      {"\"GET", "/scripts/..%255c../winnt/system32/cmd.exe?/c+dir", "Vulnerability_Scanning"},
      {"\"GET", "/", "-"},     // "/%c0%af/" decodes to "/": too general to list
      {"\"GET", "/x/a", "-"},  // so is "/a"
      {"\"GET", "/..%252f..%252fetc%252fpasswd", "File_Access"},  // patterns on the decoded request
      {"\"GET", "/q?s=%253Cscript", "Cross_Site_Scripting_Attack"},
      {"\"GET", "/item?id=2%20OR%207=8", "SQL_Boolean_Test"},
      {"\"GET", "/item?id=2%20OR%20x=8", "-"},
      {"\"GET", "/config.php.BAK", "Backup_File"},
      {"\"PUT", "/config.php.bak", "Backup_File"},  // rules come before the shape
      {"\"PUT", "/upload/x.txt", "Unusual_HTTP_Method"},
      {"\"PUT", "/api/items/3", "-"},
      {"\"GET", "http://proxy.test/", "Proxy_Request_Attempt"},
      {"\"GET", "/%2e%67it/c", "Path_Evasion_Attempt"},  // after the shape, which it does not hide
      {"\"TRACE", "/%2e%67it/c", "Unusual_HTTP_Method"},
      {"\"GET", "/%2eenv", "Env_File"},
      // A backslash also counts as dropped, the way a shell reads it; the
      // first rule that matches either form names the alert.
      {"\"GET", "/run?c=;w\\ho\\am\\i", "Shell_Command"},
      {"\"GET", "/run?c=%3Bw%5Cho%5Cami", "Shell_Command"},
      {"\"GET", "/run?c=;w\\ho\\am\\i+/e\\tc/passwd", "Shell_Command"},
      // So does an escaped "+", read as a space: a payload written with "+"
      // for its spaces and then encoded whole.
      {"\"GET", "/item?id=2%2BOR%2B7=8", "SQL_Boolean_Test"},
      {"\"GET", "/item?id=2%2B7=9", "-"},
      // A page's asset meets no rule; a name or folder starting with a dot is none.
      {"\"GET", "/static/site.env.png", "-"},
      {"\"GET", "/%2eenv%2eproduction%2ejpg", "Env_File"},
      {"\"GET", "/.cache/site.env.png", "Env_File"},
  };
  for (const Case& c : cases) {
    DeepVerdict v = deep.Check(c.method, c.request);
    EXPECT_EQ(v.Fires() ? std::string(deep.Description(v)) : "-", c.description) << c.request;
  }
  // Without known paths and rules only the patterns and the shape remain.
  DeepChecks bare{PathSet(), LineList(), ExpressionRules()};
  EXPECT_FALSE(bare.Check("\"GET", "/cgi-bin/phf").Fires());
  EXPECT_EQ(bare.Description(bare.Check("\"TRACE", "/")), "Unusual_HTTP_Method");
}

}  // namespace
}  // namespace tervane
