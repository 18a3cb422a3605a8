/*
 * Turns the report options of the command line into a filter and an allow-list, applies both to
 * alerts as they arrive, and writes the CSV, HTML and summary outputs when the run ends. Options
 * stay plain text until the RunReport constructor checks them, so a bad value stops the run before
 * the first alert. Add() stores alerts in one table and remembers the rows that pass; Finish()
 * works from that table and those row numbers, so it belongs after the last Add().
 */
#include "cli/RunReport.h"

#include <sys/stat.h>

#include <ctime>

#include "engine/Text.h"
#include "report/CsvExport.h"
#include "report/HtmlReport.h"
#include "report/Summary.h"

namespace tervane::cli {

bool ParseReportOption(const std::vector<std::string>& args, size_t& i, ReportOptions& o) {
  const std::string& a = args[i];
  // Moves i onto the value, so the caller's own loop step then reaches the next argument. The
  // reference a was bound before that and still names the option.
  auto value = [&]() -> std::string {
    if (i + 1 >= args.size()) throw Error("option " + a + " needs a value");
    return args[++i];
  };
  if (a == "--since")
    o.since = value();
  else if (a == "--until")
    o.until = value();
  else if (a == "--status")
    o.statuses.push_back(value());
  else if (a == "--description")
    o.descriptions.push_back(value());
  else if (a == "--source")
    o.sources.push_back(value());
  else if (a == "--ignore")
    o.ignoreFiles.push_back(value());
  else if (a == "--summary")
    o.summary = true;
  else if (a == "--html")
    o.htmlPath = value();
  else if (a == "--csv")
    o.csvPath = value();
  else
    return false;
  return true;
}

const char* ReportUsage() {
  return R"(Analysis (over the alerts of all the logs; --results and --sources keep
every alert):
  --summary          print a summary instead of the result lines: counts per
                     description and status class, top sources and paths,
                     first and last time seen, alerts answered 2xx/3xx
  --html FILE        write a self-contained HTML report with charts and a
                     sortable, filterable table
  --csv FILE         write the alerts as CSV (RFC 4180)
  --since TIME       only alerts logged at or after TIME (2026-10-10,
  --until TIME       "2026-10-10 13:00", 10/Oct/2026:13:55:36 -0700; no zone
                     means UTC; a date alone as --until covers that day)
  --status LIST      only these status classes or codes: 2xx,5xx,404
  --description NAME only this attack description (repeat or comma-separate)
  --source ADDR      only this source address or block: 192.0.2.7,
                     10.0.0.0/8, 2001:db8::/32 (repeat or comma-separate)
  --ignore FILE      an allow-list of alerts to hide (lines such as
                     "source 10.0.0.0/8", "path /healthz", "description NAME",
                     or several of them on one line); Ignore.cfg in the
                     program folder is read too when it exists
)";
}

RunReport::RunReport(const ReportOptions& options, const std::string& programDir) : options_(options) {
  // Puts the option's name before the parser's message, so a bad value reads "--since: ...".
  auto option = [](const char* name, const std::string& value, auto parse) {
    try {
      parse(value);
    } catch (const Error& e) {
      throw Error(std::string(name) + ": " + e.what());
    }
  };
  if (!options.since.empty())
    option("--since", options.since, [&](auto& v) { filter_.since = report::ParseSince(v); });
  if (!options.until.empty())
    option("--until", options.until, [&](auto& v) { filter_.until = report::ParseUntil(v); });
  for (const std::string& s : options.statuses)
    option("--status", s, [&](auto& v) { report::ParseStatusList(v, filter_); });
  for (const std::string& d : options.descriptions)
    option("--description", d, [&](auto& v) { report::ParseDescriptionList(v, filter_); });
  for (const std::string& s : options.sources)
    option("--source", s, [&](auto& v) { report::ParseSourceList(v, filter_); });

  // No separator is added between folder and name here. A default list that stat does not find is
  // simply skipped, while a file named with --ignore is loaded without such a test.
  const std::string fallback = programDir + report::kDefaultAllowListName;
  struct stat info;
  if (::stat(fallback.c_str(), &info) == 0) allowList_ = report::AllowList::Load(fallback);
  // Appended after the assignment above, which would otherwise replace these rules.
  for (const std::string& file : options.ignoreFiles) allowList_.Append(report::AllowList::Load(file));
  matcher_ = std::make_unique<report::FilterMatcher>(filter_, table_);
}

bool RunReport::Add(const report::AlertRecord& alert) {
  // The allow-list and the matcher both work on a table row, so the alert is stored before it is
  // judged. The table therefore holds rejected alerts too, and reported_ picks out the rows that
  // count.
  const size_t row = table_.Add(alert);
  // Asked before the filters: an alert that fails both still counts as suppressed.
  if (allowList_.Suppresses(table_, row)) {
    ++suppressed_;
    return false;
  }
  if (!matcher_->Matches(row)) return false;
  reported_.push_back(static_cast<uint32_t>(row));
  return true;
}

void RunReport::Finish(const std::vector<std::string>& sourceEntries, FILE* out) {
  // With filters or allow-lists alone there is nothing to write at the end.
  if (!options_.KeepsAlerts()) return;
  report::Summary summary =
      report::Summarize(table_, reported_, 10, report::HostNamesFromEntries(sourceEntries));
  // Summarize() is given only the reported rows, so the number hidden by the allow-list has to be
  // filled in here.
  summary.suppressed = suppressed_;
  if (!options_.csvPath.empty()) report::WriteCsv(options_.csvPath, table_, reported_);
  if (!options_.htmlPath.empty()) {
    report::HtmlReportInfo info;
    std::string logs;
    for (const std::string& file : table_.Files()) logs += (logs.empty() ? "" : ", ") + file;
    std::time_t now = std::time(nullptr);
    char when[64];
    // gmtime, not localtime, because the format prints a fixed "UTC".
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    info.generated =
        "Generated " + std::string(when) + " by tervane-scan" + (logs.empty() ? "" : " from " + logs);
    report::WriteHtmlReport(options_.htmlPath, table_, reported_, summary, info);
  }
  if (options_.summary) {
    const std::string text = report::SummaryText(summary, table_);
    std::fwrite(text.data(), 1, text.size(), out);
  }
}

}  // namespace tervane::cli
