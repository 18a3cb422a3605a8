// The HTML report: its data can only ever show as text, and a real headless
// browser (chromium, installed by scripts/install-deps.sh) draws its charts
// and table without a script error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "ReportFixture.h"
#include "report/AlertFilter.h"
#include "report/HtmlReport.h"
#include "support/TempDir.h"

namespace tervane::report {
namespace {

constexpr char kHostile[] =
    "\"GET /</script><script>alert(1)</script><img src=x onerror=alert(2)> HTTP/1.1\"";

AlertTable HostileTable() {
  AlertTable table = test::SmallAlertTable();
  table.Add({"[11/Oct/2026:03:00:00 -0700]", "203.0.113.66", kHostile, "Cross_Site_Scripting_Attack",
             "200 OK \xE9t\xE9", "200", "access.log"});
  return table;
}

std::string Render(const AlertTable& table) {
  std::vector<uint32_t> rows = SelectRows(table, {});
  Summary summary = Summarize(table, rows);
  std::string page;
  RenderHtmlReport([&](std::string_view bytes) { page.append(bytes); }, table, rows, summary,
                   {"Report </title><script>", "now"});
  return page;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(HtmlReportTest, LogTextsNeverBecomeMarkup) {
  std::string escaped;
  AppendJsonString(escaped, "a\"b\\c</script>&\x01\xE9");
  EXPECT_EQ(escaped, "\"a\\\"b\\\\c\\u003c/script\\u003e\\u0026\\u0001\\u00e9\"");

  const std::string page = Render(HostileTable());
  EXPECT_EQ(Occurrences(page, "<script"), 2u);  // the data block and the page's own script
  EXPECT_EQ(Occurrences(page, "</script>"), 2u);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("<title>Report &lt;/title&gt;&lt;script&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("Content-Security-Policy"), std::string::npos);
  // Self-contained: nothing to fetch.
  for (const char* outside : {"https://", "src=\"", "@import", "url("})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_EQ(Occurrences(page, "http://"),
            Occurrences(page, "http://www.w3.org/2000/svg"));  // a name, not a fetch
}

// The browser to run: $TERVANE_CHROMIUM or the first of the usual names on PATH.
std::string FindChromium() {
  if (const char* chosen = std::getenv("TERVANE_CHROMIUM")) return chosen;
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    std::string probe = std::string("command -v ") + name + " > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return name;
  }
  return {};
}

// Opens the page in headless chromium and returns the DOM after its script ran.
std::string DumpDom(const std::string& browser, const test::TempDir& dir, const std::string& page,
                    const std::string& fragment = "") {
  std::string command = "timeout 180 " + browser +
                        " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update --disable-sync"
                        " --disable-dev-shm-usage --user-data-dir=" +
                        dir.File("profile") + " --dump-dom 'file://" + page + fragment + "' 2>" +
                        dir.File("browser.err");
  std::string dom;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return dom;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "chromium ended with " << status << "\n"
                                                             << test::ReadFile(dir.File("browser.err"));
  return dom;
}

TEST(HtmlReportTest, HeadlessBrowserDrawsChartsAndTables) {
  const std::string browser = FindChromium();
  ASSERT_FALSE(browser.empty()) << "no chromium found: run scripts/install-deps.sh or set TERVANE_CHROMIUM";
  test::TempDir dir;
  const AlertTable table = HostileTable();
  std::vector<uint32_t> rows = SelectRows(table, {});
  Summary summary = Summarize(table, rows);
  const std::string page = dir.File("report.html");
  WriteHtmlReport(page, table, rows, summary, {"Tervane report", "2026-10-11 10:00:00 UTC"});

  const std::string dom = DumpDom(browser, dir, page);
  // The script marks the root element; the dump holds the script's own text too.
  const std::string html = dom.substr(0, dom.find('>', dom.find("<html")));
  EXPECT_EQ(html.find("data-report-error"), std::string::npos) << html;
  ASSERT_NE(html.find("data-report-ready=\"1\""), std::string::npos) << dom.substr(0, 3000);
  EXPECT_EQ(dom.find("id=\"report-error\""), std::string::npos);
  // Five charts: the timeline, descriptions, status classes, sources, paths.
  EXPECT_EQ(Occurrences(dom, "<svg class=\"chart\""), 5u);
  EXPECT_GE(Occurrences(dom, "<rect "), 20u);
  // The full table shows all nine alerts, the answered one four of them.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      dom, m, std::regex("<section id=\"alerts\" data-shown=\"(\\d+)\" data-matching=\"(\\d+)\"")));
  EXPECT_EQ(m[1], "9");
  ASSERT_TRUE(std::regex_search(
      dom, m, std::regex("<section id=\"answered\" data-shown=\"(\\d+)\" data-matching=\"(\\d+)\"")));
  EXPECT_EQ(m[2], "4");
  // The hostile request is shown as text, the Latin-1 status text as UTF-8.
  EXPECT_NE(
      dom.find("&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=alert(2)&gt;"),
      std::string::npos);
  EXPECT_EQ(dom.find("<img"), std::string::npos);
  EXPECT_NE(dom.find("200 OK \xC3\xA9t\xC3\xA9"), std::string::npos);

  // The full table's filter from the link: the three alerts under /admin/.
  const std::string filtered = DumpDom(browser, dir, page, "#q=%2Fadmin%2F");
  ASSERT_TRUE(std::regex_search(
      filtered, m, std::regex("<section id=\"alerts\" data-shown=\"(\\d+)\" data-matching=\"(\\d+)\"")));
  EXPECT_EQ(m[2], "3");
}

}  // namespace
}  // namespace tervane::report
