// The analysis side of tervane-scan: the filters, the allow-list, and the
// --summary, --csv and --html outputs over the alerts of every log of a run.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/AlertFilter.h"
#include "report/AlertTable.h"
#include "report/AllowList.h"

namespace tervane::cli {

// The options as given (validated by RunReport).
struct ReportOptions {
  std::string since, until;               // log-time bounds
  std::vector<std::string> statuses;      // "2xx,5xx", "404"
  std::vector<std::string> descriptions;  // names, comma-separated lists
  std::vector<std::string> sources;       // addresses or blocks, comma-separated lists
  std::vector<std::string> ignoreFiles;   // allow-lists besides the program folder's
  bool summary = false;
  std::string htmlPath, csvPath;

  // True when any option asks for the alerts to be kept for the end of the run.
  bool KeepsAlerts() const { return summary || !htmlPath.empty() || !csvPath.empty(); }
  bool Filters() const {
    return !since.empty() || !until.empty() || !statuses.empty() || !descriptions.empty() || !sources.empty();
  }
};

// Reads args[i] (and its value) when it is one of the report options; moves
// i past what it read. Throws Error for a missing value.
bool ParseReportOption(const std::vector<std::string>& args, size_t& i, ReportOptions& options);

// The options' part of the usage text.
const char* ReportUsage();

class RunReport {
 public:
  // Validates the filters and reads the allow-lists: programDir's Ignore.cfg
  // when it exists, then every --ignore file. Throws Error naming the option,
  // or the file and line of a bad allow-list line, or CannotOpenFile.
  RunReport(const ReportOptions& options, const std::string& programDir);

  // One alert of the log at file, in run order. Returns true when it passes
  // the allow-list and the filters (and so is reported).
  bool Add(const report::AlertRecord& alert);

  size_t Reported() const { return reported_.size(); }
  size_t Suppressed() const { return suppressed_; }
  size_t AllowRules() const { return allowList_.RuleCount(); }

  // Writes the --csv and --html files and prints the --summary to out.
  // sourceEntries: the sources list ("address" or "address - host"). Throws
  // CannotCreateFile, StreamWriteError.
  void Finish(const std::vector<std::string>& sourceEntries, FILE* out);

 private:
  const ReportOptions& options_;
  report::AlertFilter filter_;
  report::AllowList allowList_;
  report::AlertTable table_;
  std::unique_ptr<report::FilterMatcher> matcher_;
  std::vector<uint32_t> reported_;
  size_t suppressed_ = 0;
};

}  // namespace tervane::cli
