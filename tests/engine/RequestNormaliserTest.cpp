#include <gtest/gtest.h>

#include <random>

#include "engine/RequestNormaliser.h"

namespace tervane {
namespace {

TEST(RequestNormaliser, DecodesWhatAttackersEncode) {
  using namespace std::string_literals;
  struct Case {
    std::string request, decoded;
  } cases[] = {
      {"/Index.HTML", "/index.html"},
      {"", ""},
      // percent-decoding, up to three rounds
      {"/..%2f..%2FEtc%2fpasswd", "/../../etc/passwd"},
      {"/%252e%252e%252fetc", "/../etc"},
      {"/%25252e%25252e", "/.."},
      {"/%2525252e", "/%2e"},  // a fourth round is not taken
      {"/a%zz%4", "/a%zz%4"},  // malformed escapes stay
      {"/a%", "/a%"},
      // %u forms, fullwidth ASCII, overlong UTF-8 (also the lax C0/C1 forms),
      // the division slash and set minus that a best-fit mapping makes "/" and "\"
      {"/%u002e%u002e%u2215x", "/../x"},
      {"/..%u2216..%u2216win.ini", "/../../win.ini"},
      {"/..%e2%88%95..%E2%88%96x", "/../../x"},
      {"/%e2%88%91x", "/\xE2\x88\x91x"},  // other mathematical operators stay
      {"/%uff0e%uff0e%uFF0F", "/../"},
      {"/%ef%bc%8e%ef%bc%8e", "/.."},
      {"/..%c0%af..%c0%afetc", "/../../etc"},
      {"/..%c1%9c..%c1%1cwinnt", "/../../winnt"},
      {"/%e0%80%ae%e0%80%ae/", "/../"},
      {"/%f0%80%80%aex", "/.x"},
      {"/caf%c3%a9", "/caf\xC3\xA9"},  // ordinary UTF-8 stays
      // + and HTML references
      {"/s?q=1+OR+1=1", "/s?q=1 or 1=1"},
      {"/s?q=a%2bb", "/s?q=a+b"},            // a "+" that was written as %2B stays a "+"
      {"/c++/a+b?q=c+d", "/c++/a+b?q=c d"},  // a server leaves a "+" in the path
      {"/a%3Fb+c?q=d", "/a?b+c?q=d"},        // an escaped "?" starts no query
      {"/s?q=&lt;script&gt;&#x61;&#0000108;&#101;rt", "/s?q=<script>alert"},
      {"/s?q=javascript&colon;x&amp;y", "/s?q=javascript:x&y"},
      {"/s?a=1&b=2&#;", "/s?a=1&b=2&#;"},
      {"/s?q=%26lt%3bb%26gt%3b", "/s?q=<b>"},
      // comments, separators
      {"/s?id=1/**/UNION/*foo*/SELECT", "/s?id=1 union select"},
      {"/s?id=1/*!50000union*/select", "/s?id=1 union select"},
      {"/s?id=1/*unclosed", "/s?id=1/*unclosed"},
      {"\\..\\..\\boot.ini", "/../../boot.ini"},
      {"/a/./b//c///d/.", "/a/b/c/d/"},
      {"/a/%2e/b", "/a/b"},
      {"/r?u=http://x.test", "/r?u=http:/x.test"},
      // NUL and control bytes stay visible
      {"/a%00.html%0d%0aX", "/a\0.html\r\nx"s},
      {"/%09id", "/\tid"},
      // a no-break space is a space; the A0 of another UTF-8 character is not
      {"/s?id=1%A0OR%C2%A01=1%u00a0", "/s?id=1 or 1=1 "},
      {"/s?q=voil%C3%A0", "/s?q=voil\xC3\xA0"},
      // a rare control byte is not decoded from a second escape: format
      // strings keep their "%"; NUL, tab and line ends still are
      {"/s?q=%2508x.%2508x.%2510$n", "/s?q=%08x.%08x.%10$n"},
      {"/s?q=%08x", "/s?q=\x08x"},
      {"/s?q=a%2500b%250d%250aX:%2509", "/s?q=a\0b\r\nx:\t"s},
  };
  RequestNormaliser normaliser;
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(normaliser.Normalise(c.request)), c.decoded) << c.request;
    EXPECT_EQ(normaliser.Alphabet(), AlphabetOf(c.decoded)) << c.request;
    EXPECT_EQ(NormaliseRequest(c.request), c.decoded) << c.request;
  }
}

TEST(RequestNormaliser, TellsEvasionsFromOrdinaryEncoding) {
  struct Case {
    const char* request;
    bool evasive;
  } cases[] = {
      {"/search?q=a+%3C+b&x=%2Fetc", false},  // one round, as browsers encode
      {"/?ua=Google%2520Chrome", false},      // a doubly encoded space is common
      {"/a?b=1&amp;c=2", false},              // HTML-escaped links
      {"/%252e%252e/", true},
      {"/%u002e", true},
      {"/%c0%ae", true},
      {"/%ef%bc%8e", true},
      {"/?q=&#60;", true},
      {"/?q=&lt;", true},
      {"\\a", true},
      {"/?id=1/**/or", true},
  };
  RequestNormaliser normaliser;
  for (const Case& c : cases) {
    normaliser.Normalise(c.request);
    EXPECT_EQ(normaliser.Evasive(), c.evasive) << c.request;
  }
}

// The loose reading: backslashes dropped, an escaped "+" and a "+" in the
// path read as a space, a control byte's escape decoded in every round, a
// comment inside a word dropped; it differs from the server's reading only
// where one of them was.
TEST(RequestNormaliser, LooseReadingUndoesWhatShellsAndFiltersUndo) {
  struct Case {
    const char* request;
    const char* loose;
    bool differs;
  } cases[] = {
      {"/?c=w%5Cho%5Cam%5Ci", "/?c=whoami", true},
      {"/?x=a%7C%7Cping%2B-c%2B10%2B127.0.0.1", "/?x=a||ping -c 10 127.0.0.1", true},
      {"/?x=1%252527%252Bor%252B1=1", "/?x=1' or 1=1", true},  // escaped over three rounds
      {"/?q=a+b&r=c%20d", "/?q=a b&r=c d", false},
      {"/laws/-1+OR+2%2B1=3/law", "/laws/-1 or 2 1=3/law", true},  // a "+" in the path too
      {"/?id=%250bor%250c1=1", "/?id=\vor\f1=1", true},
      {"/?id=1%0bor", "/?id=1\vor", false},  // the first round decodes it in both readings
      {"/?id=' uni/**/on sel/*x*/ect 1", "/?id=' union select 1", true},
      {"/?id=1/**/or/**/1=1", "/?id=1or1=1", true},  // the server's reading has the spaces
      {"/?id=1/**/ or", "/?id=1  or", false},
  };
  RequestNormaliser server, loose(RequestNormaliser::Reading::kLoose);
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(loose.Normalise(c.request)), c.loose) << c.request;
    server.Normalise(c.request);
    EXPECT_EQ(server.LooseReadingDiffers(), c.differs) << c.request;
  }
  EXPECT_EQ(NormaliseRequest("/?q=c%2B%2B"), "/?q=c++");  // the server's reading keeps it
}

TEST(RequestNormaliser, NeverLongerThanTheRequestAndStableAcrossCalls) {
  const std::string alphabet = "%25aCuU0fF/\\.+&#;x*!\xC0\xAF\xE0\x80\xEF\xBC";
  std::mt19937 random(11);
  RequestNormaliser reused;
  for (int i = 0; i < 20000; ++i) {
    std::string request;
    size_t length = random() % 24;
    for (size_t k = 0; k < length; ++k) request += alphabet[random() % alphabet.size()];
    std::string fresh = NormaliseRequest(request);
    ASSERT_LE(fresh.size(), request.size()) << request;
    ASSERT_EQ(std::string(reused.Normalise(request)), fresh) << request;
  }
}

}  // namespace
}  // namespace tervane
