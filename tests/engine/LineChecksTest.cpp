#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/FieldToolkit.h"
#include "engine/LineChecks.h"

namespace tervane {
namespace {

PathSet Known(std::initializer_list<const char*> paths) {
  PathSet set;
  for (const char* p : paths) set.Insert(p);
  return set;
}

LineList Patterns(std::initializer_list<const char*> lines) {
  LineList list;
  for (const char* l : lines) list.Add(l);
  list.Add("< Cross_Site_Scripting_Attack");
  list.Add("> Cross_Site_Scripting_Attack");
  return list;
}

std::string Describe(const LineChecker& checker, std::string_view request) {
  Verdict v = checker.CheckRequest(request);
  return v.Fires() ? std::string(checker.Description(v)) : "-";
}

TEST(LineChecks, BuiltInTests) {
  LineChecker checker(LineList(), PathSet(), Patterns({}));
  struct Case {
    std::string request, expected;
  } cases[] = {
      {"/cgi-bin/a.cgi?%n%n", "Possible_Format_String_Attack"},
      {"/a%20b%20c", "-"},
      {"/a%2e%2e/", "-"},
      {"/a%n", "-"},
      {"%n%", "-"},
      {"/a%20/b?%n%n", "-"},
      {"/a?\\x90\\x90\\x90", "Possible_Shell_Code_Attack"},
      {"/a?\\X90\\X90\\X90", "Possible_Shell_Code_Attack"},
      {"/box/box/box", "Possible_Shell_Code_Attack"},
      {"/index.html", "-"},
      {"/x/\\x90\\x90\\x90", "-"},
      {"/" + std::string(1023, 'a'), "-"},
      {"/" + std::string(1024, 'a'), "Buffer_Overflow_Attempt"},
      {"/a<b", "Cross_Site_Scripting_Attack"},
      {"", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(checker, c.request), c.expected) << c.request.substr(0, 40);
}

TEST(LineChecks, OrderExemptionKnownPathsAndPatterns) {
  LineList docs({"index.html", "Default.htm", ""});
  LineChecker checker(docs, Known({"/cgi-bin/phf", "/Admin", "/a/../b"}),
                      Patterns({"union+select SQL_Injection", "../ Directory_Traversal",
                                "etc/passwd File_Access", "noDescription", " leading_space_never_fires"}));
  struct Case {
    std::string request, expected;
  } cases[] = {
      {"/cgi-bin/phf", "Vulnerability_Scanning"},
      {"/cgi-bin/phf?Qalias=x", "-"},  // a query part is not the listed path
      {"/CGI-BIN/PHF", "-"},           // letter case counts
      {"/Admin", "Vulnerability_Scanning"},
      {"/x?q=1+UNION+SELECT+1", "SQL_Injection"},  // patterns ignore case
      {"/../etc/passwd", "Directory_Traversal"},   // the first pattern in list order wins
      {"/etc/passwd/..", "File_Access"},
      {"/INDEX.HTML?q=<script>", "Cross_Site_Scripting_Attack"},  // a query string is checked as usual
      {"/a/index.html.bak/../", "Directory_Traversal"},           // the name must end the request
      {"/Docs/INDEX.HTML", "-"},                                  // a plain request for a default document
      {"/default.htm", "-"},                                      // nothing fires for it anyway
      {"/x/nodescription", ""},                                   // a line without a space: empty description
      {"/a/../b", "Vulnerability_Scanning"},                      // known paths come before patterns
      {"/?<%n%n", "Possible_Format_String_Attack"},               // built-ins too
      {"/leading_space_never_fires", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(checker, c.request), c.expected) << c.request;
}

TEST(LineChecks, DefaultDocumentExemptsOnlyAPlainRequestForIt) {
  const std::vector<std::string> names = {"index.html", "default.htm", "Home.htm", ""};
  struct Case {
    const char* request;
    bool exempt;
  } cases[] = {
      {"/index.html", true},
      {"/blog/2024/Index.HTML", true},  // the request is lower-cased, the name is not
      {"/~user/a_b-c.d/default.htm", true},
      {"/home.htm", false},  // a stored name with a capital never matches
      {"/Home.htm", false},
      {"index.html", false},  // no "/" before the name
      {"/myindex.html", false},
      {"/index.html/", false},
      {"/index.html?x=1", false},  // a query string
      {"/index.html?", false},
      {"/..%2f..%2fetc%2fpasswd%00index.html", false},  // encoded bytes
      {"/../../etc/index.html", false},                 // ".."
      {"/a/..../index.html", false},
      {"/x;index.html", false},
      {"/a/<b>/index.html", false},
      {"/a b/index.html", false},
      {"", false},
      {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDefaultDocumentRequest(c.request, names), c.exempt) << c.request;

  // An attack that names a document elsewhere now records its alert.
  LineChecker checker(LineList({"index.html"}), PathSet(), Patterns({"etc/passwd File_Access"}));
  EXPECT_EQ(Describe(checker, "/..%2f..%2fetc/passwd%00index.html"), "File_Access");
  EXPECT_EQ(Describe(checker, "/etc/passwd/index.html"), "-");
  EXPECT_TRUE(checker.Exempt("/etc/passwd/index.html"));
}

TEST(LineChecks, KnownPathsWithoutPatterns) {
  LineChecker checker(LineList(), Known({"/a", ""}), LineList());
  EXPECT_TRUE(checker.CheckRequest("/a").Fires());
  EXPECT_FALSE(checker.CheckRequest("/A").Fires());  // byte for byte
  EXPECT_TRUE(checker.CheckRequest("").Fires());     // the empty path
  // Without pattern lines the built-in tests never run.
  EXPECT_FALSE(checker.CheckRequest("/%n%n").Fires());
}

TEST(LineField, TakesTheLowEightBitsOfAPosition) {
  std::string line = "1.2.3.4 - - [d t] \"GET /a HTTP/1.0\" 200 5";
  EXPECT_EQ(LineField(line, 7), "/a");
  EXPECT_EQ(LineField(line, 257), "1.2.3.4");
  EXPECT_EQ(LineField(line, 0), "");
  EXPECT_EQ(LineField(line, 12), "");
  EXPECT_EQ(LineField(line, -3), "");  // field 253
}

// A line's method is taken by looking back from its request where the
// method comes right before it: the request-shape check must see what
// LineField gives, whatever the spacing.
TEST(LineChecks, TheMethodBeforeTheRequestIsTheMethodField) {
  const DeepChecks deep{PathSet(), LineList(), ExpressionRules()};
  LineChecker checker(LineList(), PathSet(), LineList({"zz Z"}));
  checker.SetDeepChecks(&deep);
  FieldMap adjacent;
  adjacent.method = 6;
  adjacent.request = 7;
  FieldMap apart;
  apart.method = 1;
  apart.request = 3;
  for (const char* line :
       {"1.2.3.4 - - [d t] \"TRACE /a HTTP/1.0\" 200 5", "1.2.3.4 - - [d t] \"GET /a HTTP/1.0\" 200 5",
        "1.2.3.4 - - [d t]  /a HTTP/1.0\" 200 5", "1.2.3.4 - - [d t] \"CONNECT x:443 HTTP/1.0\"",
        "PROPFIND - /dav/ x", "GET - http://x.test/ y", "\x16\x03 - /", "a b", ""}) {
    for (const FieldMap& map : {adjacent, apart}) {
      const Verdict verdict = checker.CheckLine(line, map);
      const Verdict expected = checker.CheckFields(LineField(line, map.method), LineField(line, map.request));
      EXPECT_EQ(checker.Description(verdict), checker.Description(expected)) << line;
    }
  }
}

// The checks exactly as the scan describes them, one step at a time: the
// compiled checker must agree with it on every request.
std::string Reference(std::string_view request, const LineList& docs, const std::set<std::string>& known,
                      const LineList& patterns) {
  bool mayAlert = true;
  std::string lower = LowerCase(request);
  bool plain = lower.find("..") == std::string::npos &&
               lower.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789/._-~") == std::string::npos;
  for (const std::string& doc : docs.Lines())
    if (plain && !doc.empty() && lower.size() > doc.size() && lower.ends_with("/" + doc)) mayAlert = false;
  if (known.count(std::string(request)) && mayAlert) return "Vulnerability_Scanning";
  std::string upper = UpperCase(request);
  for (const std::string& line : patterns.Lines()) {
    if (!mayAlert) break;
    if (ExtractField(request, '%', 2).size() == 1 && ExtractField(request, '%', 3).size() == 1)
      return "Possible_Format_String_Attack";
    if (ExtractField(lower, 'x', 2).size() == 3 && ExtractField(lower, 'x', 3).size() == 3)
      return "Possible_Shell_Code_Attack";
    if (request.size() > 1024) return "Buffer_Overflow_Attempt";
    std::string pattern = ExtractField(UpperCase(line), ' ', 1);
    if (!pattern.empty() && upper.find(pattern) != std::string::npos) return ExtractField(line, ' ', 2);
  }
  return "-";
}

TEST(LineChecks, AgreesWithTheStepByStepChecksOnRandomRequests) {
  const LineList docs({"index.html", "ab", "Q"});
  const std::set<std::string> known = {"/a", "/Ab", "/x%"};
  const LineList patterns = Patterns({"aab P1", "ba P2", "A P3x", "%2 P4", "bab P5", "x P6"});
  const LineChecker checker(docs, Known({"/a", "/Ab", "/x%"}), patterns);
  const std::string alphabet = "aAbBxX%/2<q.";
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string request;
    size_t length = random() % 14;
    if (random() % 500 == 0) length = 1020 + random() % 10;
    for (size_t k = 0; k < length; ++k) request += alphabet[random() % alphabet.size()];
    ASSERT_EQ(Describe(checker, request), Reference(request, docs, known, patterns)) << request;
  }
}

}  // namespace
}  // namespace tervane
