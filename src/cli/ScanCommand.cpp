/*
 * Runs the scanner's command line: it parses the arguments, checks the outputs, scans each log and
 * writes the results, or merges piece files made by earlier runs. ParseScanOptions fills the
 * ScanOptions that RunScan acts on. RunScan hands the logs one by one to a single ScanSession,
 * which reports back through a sink, while the signal handler reaches that session through a
 * global pointer. Alerts and addresses gather over all logs and go to the output files after the
 * last one. RunMerge reaches the same outputs from pieces and feeds the same kind of sink.
 */
#include "cli/ScanCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include "cli/PieceFile.h"
#include "engine/AsyncResolver.h"
#include "engine/HostNameCache.h"
#include "engine/ProgramFolder.h"
#include "engine/ScanSession.h"
#include "engine/Text.h"
#include "profiles/FormatCatalog.h"
#include "profiles/FormatProfiles.h"
#include "report/LogSet.h"
#include "signatures/ContainerStore.h"

namespace tervane::cli {

namespace {

// --format auto: detect the format from the log's first lines.
constexpr const char* kAutoDetectOption = "auto";

// The signal that asked the scan to stop (SIGINT, SIGTERM, SIGHUP), or 0.
std::atomic<int> interruptSignal{0};

// Request text can hold any bytes a client sent, control sequences included, which a terminal
// would act on. A file or pipe gets the text unchanged.
std::string Escaped(std::string_view text, bool forTerminal) {
  return forTerminal ? EscapeForTerminal(text) : std::string(text);
}

// The command line's face of the scan: alerts to out, status and progress to err.
class ConsoleSink : public ScanSink {
 public:
  // report: the run's filters and outputs, or null when none applies.
  ConsoleSink(const ScanOptions& options, FILE* out, FILE* err, RunReport* report = nullptr)
      : options_(options),
        out_(out),
        err_(err),
        outTty_(isatty(fileno(out))),
        errTty_(isatty(fileno(err))),
        report_(report) {}

  // The log being scanned: its alerts carry it, and JSON lines name it under
  // "log" when the run has several.
  void SetFile(const std::string& file, bool named) {
    file_ = file;
    // An empty jsonLog_ is what makes AlertRecorded leave out the "log" key.
    jsonLog_ = named ? file : std::string();
  }

  // The system's message for a failed write of the results, or empty.
  const std::string& WriteError() const { return writeError_; }

  // Answers kStop after a signal or a failed write of the results. This class clears neither, so a
  // further scan with the same sink would be stopped as well.
  SinkReply Pump() override {
    return interruptSignal.load(std::memory_order_relaxed) != 0 || !writeError_.empty()
               ? SinkReply::kStop
               : SinkReply::kContinue;
  }
  SinkReply PumpWhileWaiting() override {
    // The input is slow (a pipe): what was found so far should not wait in the buffer.
    Flush();
    // Asked after the flush, so a write error that the flush has just recorded stops the scan at
    // once.
    return Pump();
  }
  void PhaseChanged(ScanPhase phase) override {
    // Without background lookups the text only flickers around every new
    // address; with them it comes once, while the scan waits for the last answers.
    if (phase == ScanPhase::kResolving && !options_.resolve) return;
    Status(PhaseText(phase));
  }
  void Progress(int64_t position, int64_t maximum) override {
    // Position 0 marks a new start: the clock and the line count begin again, so the rate shown
    // belongs to the current log.
    if (position == 0) {
      started_ = std::chrono::steady_clock::now();
      lines_ = 0;
      return;
    }
    ++lines_;
    // The low 16 bits are zero once in 65536 calls, so the clock is read that rarely and the
    // common path costs only a count and a test.
    if (!errTty_ || options_.quiet || (lines_ & 0xFFFF) != 0) return;
    auto now = std::chrono::steady_clock::now();
    // At most five redraws a second, however fast the lines go by.
    if (now - lastDraw_ < std::chrono::milliseconds(200)) return;
    lastDraw_ = now;
    DrawProgress(position, maximum, now);
  }
  void FormatFellBack(const std::string& name) override {
    if (options_.quiet) return;
    ClearProgress();
    std::fprintf(err_, "the log does not fit the chosen format; scanning it as \"%s\"\n", name.c_str());
  }
  void FormatDetected(const std::string& name) override {
    if (options_.quiet) return;
    ClearProgress();
    // An empty name means that no format was recognised; the text then names the common format the
    // scan uses instead.
    if (name.empty())
      std::fprintf(err_, "log format not detected; scanning it as \"%s\"\n", kCommonLogFormat);
    else
      std::fprintf(err_, "log format detected: \"%s\"\n", name.c_str());
  }
  void LinesUnreadable(int64_t count, const std::string& name) override {
    if (options_.quiet) return;
    ClearProgress();
    std::fprintf(err_, "%lld %s could not be read as \"%s\" and %s not checked\n",
                 static_cast<long long>(count), count == 1 ? "line" : "lines", name.c_str(),
                 count == 1 ? "was" : "were");
  }
  // Printed even with --quiet, unlike the notices above, because it tells why the log was not
  // checked.
  void FormatError(const std::string& message) override {
    ClearProgress();
    std::fprintf(err_, "%s\n", message.c_str());
  }
  SinkReply AlertRecorded(const Alert& alert) override {
    if (report_) {
      // The report gets the alert before any output is decided, since --summary prints no lines
      // but still needs the alert in the table. A rejected alert is dropped here without stopping
      // the scan.
      const AlertCells& c = alert.cells;
      if (!report_->Add({c.dateTime, c.ip, c.request, c.description, c.status, alert.statusCode, file_}))
        return SinkReply::kContinue;
    }
    if (options_.report.summary) return SinkReply::kContinue;  // the summary replaces the lines
    std::string line;
    if (options_.json) {
      line = "{";
      if (!jsonLog_.empty()) {
        line += "\"log\": ";
        AppendJsonString(line, jsonLog_);
        line += ", ";
      }
      line += "\"line\": " + std::to_string(alert.lineNumber);
      // The order has to match the order of the cells, because names[i] labels cells[i]: names[1],
      // "ip", goes with cells[1].
      const char* names[] = {"date_time", "ip", "request", "description", "status"};
      for (int i = 0; i < 5; ++i) {
        line += ", \"";
        line += names[i];
        line += "\": ";
        AppendJsonString(line, alert.cells[i]);
      }
      if (alert.deep) line += ", \"stage\": \"deep\"";
      line += "}\n";
    } else {
      // The line end is added after the escaping, so that it is not escaped itself.
      line = Escaped(ResultLine(alert.cells), outTty_);
      line += '\n';
    }
    // Results and the progress line share the screen when both streams are terminals; without this
    // the result would be written over the progress text.
    if (outTty_) ClearProgress();
    // The stream is usually buffered, so a full disk or closed pipe may show up here only some
    // alerts later, or not until Flush().
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) return Failed();
    return SinkReply::kContinue;
  }

  // Called after each log, so that WriteError() also covers what was still in the buffer and
  // messages on standard error start on a clean line.
  void Finish() {
    ClearProgress();
    Flush();
  }

 private:
  void Flush() {
    // Nothing is flushed after a first failure, which keeps that first error as the one reported.
    if (writeError_.empty() && std::fflush(out_) != 0) Failed();
  }
  SinkReply Failed() {
    // An empty writeError_ means "no error", so a failure needs some text: with errno at 0 the
    // message for EIO stands in.
    if (writeError_.empty()) writeError_ = std::strerror(errno ? errno : EIO);
    return SinkReply::kStop;
  }

 private:
  void Status(std::string_view text) {
    // A text equal to the last one is not repeated, also across logs, as lastStatus_ is kept when
    // the file changes.
    if (text.empty() || options_.quiet || text == lastStatus_) return;
    lastStatus_ = text;
    ClearProgress();
    // Counted from the construction of the sink, not from the start of the current log as the
    // progress rate is.
    if (options_.timing)
      std::fprintf(err_, "%8.3f s  %.*s\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - created_).count(),
                   static_cast<int>(text.size()), text.data());
    else
      std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  void DrawProgress(int64_t position, int64_t maximum, std::chrono::steady_clock::time_point now) {
    double seconds = std::chrono::duration<double>(now - started_).count();
    // No time may have passed on the clock yet; the rate is then 0 instead of a division by zero.
    double rate = seconds > 0 ? static_cast<double>(lines_) / seconds : 0;
    char text[160];
    // Without a positive maximum the length is unknown and no percentage can be given. Position
    // 500 of 2000 shows as 25%. The text starts with a carriage return and has no line end, so
    // each one is drawn over the last; snprintf cuts whatever exceeds the buffer.
    if (maximum > 0)
      std::snprintf(text, sizeof text, "\r%s (%3.0f%%) %.0f lines/s ",
                    LineLabelText(position, maximum).c_str(),
                    100.0 * static_cast<double>(position) / static_cast<double>(maximum), rate);
    else
      std::snprintf(text, sizeof text, "\r%s %.0f lines/s ", LineLabelText(position, maximum).c_str(), rate);
    std::fputs(text, err_);
    progressShown_ = true;
  }
  void ClearProgress() {
    if (!progressShown_) return;
    // Back to the first column, then the terminal sequence that erases to the end of the line.
    std::fputs("\r\033[K", err_);
    progressShown_ = false;
  }

  // A reference, as report_ is a bare pointer: the options, the streams and the report have to
  // outlive the sink.
  const ScanOptions& options_;
  FILE* out_;
  FILE* err_;
  bool outTty_, errTty_;
  bool progressShown_ = false;
  std::string writeError_;
  std::string lastStatus_, jsonLog_;
  RunReport* report_;
  std::string file_;
  int64_t lines_ = 0;
  std::chrono::steady_clock::time_point started_{}, lastDraw_{};
  const std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
};

// Lets a file name be appended directly: "" becomes "./", "conf" becomes "conf/", and "conf/"
// stays as it is.
std::string WithSlash(std::string dir) {
  if (dir.empty()) dir = ".";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// A decimal number from low to high, e.g. "2" or "0.5".
double ParseNumber(const std::string& text, const std::string& option, double low, double high) {
  char* end = nullptr;
  errno = 0;
  // For empty text strtod is not called and end stays null, so the test below checks for empty
  // text before it looks at *end.
  const double value = text.empty() ? NAN : std::strtod(text.c_str(), &end);
  // Trailing text fails at *end: "2s" stops at the "s". The range test is written as a negated
  // "inside" so that NaN, which strtod accepts as a word, fails it too; "value < low || value >
  // high" would let it through.
  if (text.empty() || *end != '\0' || errno != 0 || !(value >= low && value <= high)) {
    char range[96];
    std::snprintf(range, sizeof range, " needs a number from %g to %g, not '", low, high);
    std::string message = option;
    // The user's text is appended to the string instead of going through the fixed buffer, so a
    // long one is shown whole.
    message.append(range).append(text).append("'");
    throw Error(message);
  }
  return value;
}

// "START:END" (END may be empty: to the end of the file).
LogRange ParseRange(const std::string& text) {
  auto number = [&](std::string_view digits) {
    // Digits only, so signs and blanks are refused. Eighteen digits stay below the 64-bit maximum
    // of about 9.2e18, so stoll cannot overflow.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      throw Error("--range needs START:END in bytes, not '" + text + "'");
    return std::stoll(std::string(digits));
  };
  const size_t colon = text.find(':');
  // An empty number is refused, so this call throws, and below this line colon is a real position.
  if (colon == std::string::npos) number("");
  // An end of -1 stands for "to the end of the file". "100:" gives begin 100 and end -1, "100:50"
  // is refused below, and "100:100" passes as an empty range.
  LogRange range{number(std::string_view(text).substr(0, colon)), -1};
  if (colon + 1 < text.size()) range.end = number(std::string_view(text).substr(colon + 1));
  if (range.end >= 0 && range.end < range.begin) throw Error("--range ends before it starts: '" + text + "'");
  return range;
}

// The running scan, for the signal handler (Stop() is a lock-free atomic store).
std::atomic<ScanSession*> activeSession{nullptr};

void StopHandler(int signal) {
  // The number is stored before the session is stopped, so that it is there when RunScan picks the
  // exit status. Without an active session only the number is kept, and Pump() finds it later.
  interruptSignal.store(signal);
  if (ScanSession* session = activeSession.load()) session->Stop();
}

// SIGINT, SIGTERM and SIGHUP stop the scan like the Stop button (a second
// one ends the process at once); the old handlers come back on destruction.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = StopHandler;
    // SA_RESETHAND puts back the default action for a signal as its handler is entered, so a
    // repeat of the same signal is no longer caught. SA_RESTART is left out, so a blocking read
    // can return with EINTR instead of going on waiting.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }
  // As a destructor this also runs when RunScan leaves by an exception. previous_[i] belongs to
  // kSignals[i], so both loops have to use the same order.
  ~StopSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[std::size(kSignals)]{};
};

// The identity of an existing file (links followed), for "is it the same file".
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::make_pair(info.st_dev, info.st_ino);
}

// Refuses, before an hour-long scan rather than after it, an output that
// would overwrite the log or the other output, or whose folder cannot take it.
void CheckOutputs(const ScanOptions& options, const std::vector<std::string>& logs) {
  std::vector<std::pair<dev_t, ino_t>> identities;
  // Standard input has no path to look up, and a log that cannot be found adds nothing; its name
  // is still compared as text below.
  for (const std::string& log : logs)
    if (auto identity = log == "-" ? std::nullopt : FileIdentity(log)) identities.push_back(*identity);
  const std::pair<const char*, const std::string*> outputs[] = {{"--results", &options.resultsPath},
                                                                {"--sources", &options.sourcesPath},
                                                                {"--dns-cache", &options.dnsCache},
                                                                {"--csv", &options.report.csvPath},
                                                                {"--html", &options.report.htmlPath}};
  for (const auto& [option, path] : outputs) {
    if (path->empty()) continue;
    const auto output = FileIdentity(*path);
    if (std::find(logs.begin(), logs.end(), *path) != logs.end() ||
        (output && std::find(identities.begin(), identities.end(), *output) != identities.end()))
      throw Error(std::string(option) + " " + *path + " is the log itself; it would be overwritten");
    const size_t slash = path->rfind('/');
    // Three cases: "out.txt" lies in ".", "/out.txt" in "/", and "/tmp/a/out.txt" in "/tmp/a".
    // Without the middle case the folder would be an empty string, which stat refuses.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path->substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      throw Error(std::string(option) + " " + *path + ": no folder " + folder);
    // A new file needs an entry in the folder, hence write and search permission there. An
    // existing file is judged by its own write permission below instead.
    if (!output && ::access(folder.c_str(), W_OK | X_OK) != 0)
      throw Error(std::string(option) + " " + *path + ": the folder " + folder + " is not writable");
    if (output && ::access(path->c_str(), W_OK) != 0)
      throw Error(std::string(option) + " " + *path + ": " + std::strerror(errno));
  }
  // Compares each pair of outputs once. Equal text catches two names for a file that does not
  // exist yet; equal identity catches different paths to one that does.
  for (size_t i = 0; i < std::size(outputs); ++i)
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const std::string& a = *outputs[i].second;
      const std::string& b = *outputs[j].second;
      if (a.empty() || b.empty()) continue;
      const auto first = FileIdentity(a);
      if (a == b || (first && first == FileIdentity(b)))
        throw Error(std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file " + a);
    }
}

// The reverse lookups the options ask for: in the background (c-ares), with
// the host-name cache when one is named. Construction loads the cache.
class Lookups {
 public:
  // Days become whole seconds and seconds whole milliseconds, both rounded: 0.5 days gives 43200
  // s, and a timeout of 0.25 gives 250 ms.
  Lookups(const ScanOptions& options, FILE* err)
      : options_(options),
        err_(err),
        cache_(static_cast<int64_t>(std::llround(options.dnsCacheDays * 86400))),
        cached_(options.resolve && !options.dnsCache.empty()) {
    dns_.server = options.dnsServer;
    dns_.timeout = std::chrono::milliseconds(std::llround(options.dnsTimeout * 1000));
    dns_.retries = options.dnsRetries;
    // cached_ is false with --no-resolve even when a cache file is named; that file is then
    // neither read here nor written by SaveCache().
    if (!cached_) return;
    const size_t damaged = cache_.Load(options.dnsCache, std::time(nullptr));
    if (damaged && !options.quiet)
      std::fprintf(err, "warning: %zu damaged line(s) of %s ignored\n", damaged, options.dnsCache.c_str());
  }

  // The lookups of one scan. Throws Error when they cannot start.
  std::unique_ptr<HostNameLookups> Make() {
    // Each call makes a new resolver, but all of them get a pointer to the same cache_. This
    // object therefore has to live as long as the resolvers are in use.
    return std::make_unique<AsyncResolver>(dns_, cached_ ? &cache_ : nullptr);
  }

  // What was learnt is kept even when the scan was stopped; a cache that
  // cannot be written costs the next scan time, not this one's results.
  void SaveCache() {
    if (!cached_) return;
    try {
      cache_.Save(options_.dnsCache, std::time(nullptr));
    } catch (const Error& e) {
      // Shown even with --quiet, as it reports a failure and not progress.
      std::fprintf(err_, "warning: host-name cache not saved: %s\n", e.what());
    }
  }

 private:
  const ScanOptions& options_;
  FILE* err_;
  DnsSettings dns_;
  HostNameCache cache_;
  const bool cached_;
};

}  // namespace

// Raises the same flag as the signal handler but does not stop the session itself; the scan ends
// when Pump() next sees the flag. RunScan clears the flag before its first log, so a request
// counts only after that. The exit status is that of Ctrl-C.
void RequestInterrupt() { interruptSignal.store(SIGINT); }

std::string ScanUsage() {
  // ReportUsage() fills the gap between the general options and the notes on lookups and pieces,
  // which keeps the report options described next to the code that parses them.
  return R"(Usage: tervane-scan [options] LOG...
Scans web-server access logs for attack attempts and prints one result line
per alert:
  DATE TIME - IP - METHOD REQUEST VERSION - DESCRIPTION - STATUS
LOG "-" reads standard input (then without a line count); a name ending in
".gz" is decompressed on the fly. A folder stands for the files in it. The
logs of a rotated set (access.log, access.log.1, access.log.2.gz, ...) are
read oldest first; with several logs, a log that cannot be read or does not
fit the format is reported and the others are still scanned.

Options:
  --format NAME      the log format: a profile of the Conf folder beside the
                     program (default "Common Log Format", built in), or
                     "auto": the format that reads the log's first lines
                     (standard error names the one chosen)
  --list-formats     list the known formats, each with a line of its log
  --known            also use the known attack signatures (exact vulnerable
                     paths: "Use Known Attack Signatures")
  --no-deep          only the line checks: no decoding, expression rules or
                     request-shape checks after them (the deep checks are on
                     by default)
  --results FILE     write the results file (one CR LF line per alert)
  --sources FILE     write the intruder address list (sorted, CR LF lines)
  --no-resolve       list addresses without reverse DNS lookups
  --dns-server ADDR[:PORT]
                     ask this DNS server (IPv6: [ADDR]:PORT) instead of the
                     system's; the hosts file is still read first
  --dns-timeout SEC  the longest one address's lookup may take, its retry
                     included (default 2); then it is listed bare
  --dns-retries N    how often an unanswered query is sent again (default 1)
  --dns-cache FILE   keep host names in FILE between scans: a second scan of
                     the same log asks no DNS server
  --dns-cache-days D how long a cached answer holds (default 7)
  --json             print one JSON object per alert instead of the result
                     line: line, date_time, ip, request, description, status,
                     and "stage": "deep" for an alert of the deep checks
  --threads N        worker threads for the checks (default: all cores; at
                     most four per core)
  --max-line BYTES   check at most this much of a line (default 1048576);
                     the rest of a longer line is skipped, so memory stays
                     bounded whatever the log holds
  --program-dir DIR  take signatures, profiles, Keys.cfg and Defdoc.cfg from
                     DIR instead of the program's own folder
  -q, --quiet        no status texts or progress on standard error
  --timing           show the seconds since start beside each status text
  -h, --help         show this help
)" + std::string(ReportUsage()) +
         R"(
Lookups run beside the checks: alerts are printed as their lines are
checked; a completed scan then waits for the last answers ("Checking IP
address...") before --sources is written.

Pieces of a scan (tervane-cluster runs these on many machines):
  --range START:END  scan only the lines that start inside bytes [START, END)
                     of a plain log file (END empty: to its end); the format
                     check still samples the file's start, and line numbers
                     count from the range's first line
  --piece-output FILE
                     write what the scan found to the piece file FILE (written
                     whole or not at all) instead of printing the alerts
  --merge LIST       scan nothing: put together the piece files listed in LIST
                     (one path a line, in log order, optionally followed by a
                     tab and the log's name to show) into the outputs one run
                     over their logs gives: result lines or --json, --results,
                     --sources (each address looked up once), exit status
  --list-logs        print the logs the LOG arguments stand for (folders
                     expanded, rotated sets oldest first) and exit

Standard error carries the status texts ("Analyzing log...", "Completed."),
a progress line when it is a terminal, and error messages.
Ctrl-C stops the scan like the Stop button: it ends "Canceled." and the
--results and --sources files still receive what was found so far.

Exit status: 0 completed without alerts, 1 completed with alerts, 2 error
(e.g. "Error: Incorrect Log File Format.", "Invalid file format.",
"Cannot open file ..."), 128 + the signal when stopped (130 for Ctrl-C, 143
for SIGTERM, 129 for SIGHUP).
)";
}

// One pass over the arguments fills the options, and each value is checked as it is read. Rules
// that link several options wait until after the loop, so the order on the command line does not
// matter. Report options go to ParseReportOption, which moves i past their values itself and
// leaves its branch here empty.
ScanOptions ParseScanOptions(const std::vector<std::string>& args) {
  ScanOptions options;
  std::vector<std::string> positional;
  auto value = [&](size_t& i, const std::string& name) -> std::string {
    if (i + 1 >= args.size()) throw Error("option " + name + " needs a value");
    return args[++i];
  };
  // A whole number from 1 to most as the option's value.
  auto number = [&](size_t& i, const std::string& name, int32_t most) {
    const std::string text = value(i, name);
    int32_t n = 0;
    try {
      n = StrToInt(text);
    } catch (const Error&) {
      // Text that is no number becomes -1, which is below the range, so both kinds of mistake end
      // in the one message below.
      n = -1;
    }
    if (n < 1 || n > most)
      throw Error(name + " needs a number from 1 to " + std::to_string(most) + ", not '" + text + "'");
    return n;
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is a log name, standard input. The empty string is tested before a[0] is read and
    // counts as a log name too. After "--" everything is one, so "-- -x.log" names the log
    // "-x.log".
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      positional.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--format") {
      options.format = value(i, a);
    } else if (a == "--list-formats") {
      options.listFormats = true;
    } else if (a == "--known") {
      options.known = true;
    } else if (a == "--no-deep") {
      options.deep = false;
    } else if (a == "--results") {
      options.resultsPath = value(i, a);
    } else if (a == "--sources") {
      options.sourcesPath = value(i, a);
    } else if (a == "--program-dir") {
      options.programDir = WithSlash(value(i, a));
    } else if (a == "--no-resolve") {
      options.resolve = false;
    } else if (a == "--dns-server") {
      options.dnsServer = value(i, a);
      ParseDnsServer(options.dnsServer);
    } else if (a == "--dns-timeout") {
      options.dnsTimeout = ParseNumber(value(i, a), a, 0.01, 600);
    } else if (a == "--dns-retries") {
      const std::string text = value(i, a);
      const double retries = ParseNumber(text, a, 0, 10);
      // Only the value has to be whole, not its spelling: "1.5" is refused, while "2.0" gives 2.
      if (retries != std::floor(retries))
        throw Error("--dns-retries needs a whole number, not '" + text + "'");
      options.dnsRetries = static_cast<int>(retries);
    } else if (a == "--dns-cache") {
      options.dnsCache = value(i, a);
      if (options.dnsCache.empty()) throw Error("--dns-cache needs a file name");
    } else if (a == "--dns-cache-days") {
      options.dnsCacheDays = ParseNumber(value(i, a), a, 0, 36500);
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--threads") {
      // The number is checked against 256 and then capped quietly: on 8 cores, 100 becomes 32.
      // hardware_concurrency() may return 0 when it cannot tell, which is taken as one core and
      // allows four threads.
      const int32_t n = number(i, a, 256);
      // More threads than a few per core only cost memory (each keeps blocks in flight).
      options.threads =
          std::min(static_cast<unsigned>(n), 4 * std::max(1u, std::thread::hardware_concurrency()));
    } else if (a == "--max-line") {
      options.maxLine = static_cast<size_t>(number(i, a, INT32_MAX));
    } else if (ParseReportOption(args, i, options.report)) {
    } else if (a == "--timing") {
      options.timing = true;
    } else if (a == "-q" || a == "--quiet") {
      options.quiet = true;
    } else if (a == "--range") {
      options.range = ParseRange(value(i, a));
    } else if (a == "--piece-output") {
      options.pieceOutput = value(i, a);
    } else if (a == "--list-logs") {
      options.listLogs = true;
    } else if (a == "--merge") {
      options.mergeList = value(i, a);
    } else if (a == "-h" || a == "--help") {
      options.help = true;
    } else {
      throw Error("unknown option " + a + " (see --help)");
    }
  }
  // Neither of these needs a log, so both leave before the checks that ask for one.
  if (options.help || options.listFormats) return options;
  // A merge returns with logPaths empty, since the logs come from the pieces.
  if (!options.mergeList.empty()) {
    if (!positional.empty()) throw Error("--merge takes no log (the pieces name theirs)");
    if (options.range || !options.pieceOutput.empty())
      throw Error("--merge scans nothing: no --range or --piece-output");
    return options;
  }
  if (positional.empty()) throw Error("no log named (see --help)");
  // The stream can be read through only once, so a second "-" would find nothing.
  if (std::count(positional.begin(), positional.end(), "-") > 1)
    throw Error("standard input named more than once");
  options.logPaths = positional;
  if ((options.range || !options.pieceOutput.empty()) && positional.size() != 1)
    throw Error("--range and --piece-output take one log");
  if (options.range && positional[0] == "-") throw Error("--range needs a log file, not standard input");
  return options;
}

// The modes that scan nothing come first and return early; if several are set, the first one
// tested wins, so --help outranks the rest. After them the order is: format, filters, outputs, the
// scans, and then the files written from what was gathered.
int RunScan(const ScanOptions& options, FILE* out, FILE* err) {
  if (options.help) {
    std::fputs(ScanUsage().c_str(), out);
    return kNoAlerts;
  }
  if (!options.mergeList.empty()) return RunMerge(options, out, err);
  if (options.listLogs) {
    for (const std::string& log : report::ExpandLogArguments(options.logPaths))
      std::fprintf(out, "%s\n", log.c_str());
    return kNoAlerts;
  }
  const std::string programDir = options.programDir.empty() ? ProgramFolder() : options.programDir;
  std::vector<std::string> formats = DiscoverProfiles(programDir);
  if (options.listFormats) {
    // Each format with one line of the log it reads (its profile's example=).
    std::vector<std::string> problems;
    for (const FormatEntry& entry : LoadFormatCatalog(programDir, &problems)) {
      std::fprintf(out, "%s\n", entry.name.c_str());
      if (!entry.example.empty()) std::fprintf(out, "    %s\n", entry.example.c_str());
    }
    std::fprintf(out, "%s\n    (picks the format that reads the log's first lines)\n", kAutoDetectOption);
    // Problems go to standard error, so the list on standard output stays usable in a pipe.
    for (const std::string& problem : problems) std::fprintf(err, "warning: %s\n", problem.c_str());
    return kNoAlerts;
  }

  ScanRequest request;
  request.knownPaths = options.known;
  request.deepChecks = options.deep;
  request.programFolder = programDir;
  request.threads = options.threads;
  request.maxLine = options.maxLine;
  request.range = options.range;
  // The count is only the progress maximum, drawn on a terminal.
  request.countLines = isatty(fileno(err)) && !options.quiet;
  // Declared outside the branch because request.detect keeps a reference to it and is called
  // later, while a scan is running.
  std::vector<FormatEntry> catalog;
  if (options.format == kAutoDetectOption) {
    std::vector<std::string> problems;
    catalog = LoadFormatCatalog(programDir, &problems);
    if (!options.quiet)
      for (const std::string& problem : problems) std::fprintf(err, "warning: %s\n", problem.c_str());
    request.detect = [&catalog](const std::vector<std::string>& sample, std::string& name,
                                FieldMap& positions, std::shared_ptr<const LogFormat>& reader) {
      // With no match the function returns false and leaves name, positions and reader untouched.
      // Otherwise reader shares ownership of the chosen entry's format.
      const std::optional<size_t> chosen = DetectFormat(catalog, sample);
      if (!chosen) return false;
      const FormatEntry& entry = catalog[*chosen];
      name = entry.name;
      positions = entry.format->positions();
      reader = entry.format;
      return true;
    };
  } else if (!options.format.empty()) {
    bool found = false;
    for (const std::string& name : formats) found = found || name == options.format;
    // The common format is built in, so its name is valid even when no profile carries it. An
    // empty --format skips this whole branch and leaves the request's own defaults.
    if (!found && options.format != kCommonLogFormat) {
      std::string message =
          "unknown format \"" + options.format + "\"; known formats:\n  " + kCommonLogFormat;
      for (const std::string& name : formats)
        if (name != kCommonLogFormat) message += "\n  " + name;
      throw Error(message);
    }
    request.formatName = options.format;
    // The name was discovered but its file is not found directly, so the user is told that the
    // scan goes on without the profile's own positions.
    if (found && !FindProfileFile(programDir, options.format) && !options.quiet)
      std::fprintf(
          err, "warning: the profile \"%s\" lies in a sub-folder of %sConf; the default positions apply\n",
          options.format.c_str(), programDir.c_str());
    LoadProfile(programDir, options.format, request.fieldMap, &request.reader);
  }

  // Filters and allow-lists are checked before any log is read, and so are
  // the outputs.
  RunReport report(options.report, programDir);
  // An allow-list alone is enough, even one that came from the program folder without any option.
  // When nothing applies, the sink gets no report, and no table of alerts grows in memory.
  const bool analysing = options.report.KeepsAlerts() || options.report.Filters() || report.AllowRules() > 0;
  const std::vector<std::string> logs = report::ExpandLogArguments(options.logPaths);
  if (logs.empty()) throw Error("no log found in " + options.logPaths.front());
  const bool several = logs.size() > 1;
  // Checked against the expanded list, so an output that is one of the logs inside a named folder
  // is refused too.
  CheckOutputs(options, logs);

  ConsoleSink console(options, out, err, analysing ? &report : nullptr);
  PieceRecorder recorder(console);
  // Scan events go to the recorder when a piece file is wanted and straight to the console
  // otherwise. The console exists in both cases, as SetFile, Finish and WriteError are called on
  // it directly.
  ScanSink& sink = options.pieceOutput.empty() ? static_cast<ScanSink&>(console) : recorder;
  ContainerSignatureStore store(programDir);
  NoResolver noResolver;
  ScanSession session(sink, store, noResolver);
  Lookups lookups(options, err);
  if (options.resolve) session.SetLookups([&lookups] { return lookups.Make(); });

  // The flag is cleared before the handlers are installed, so a signal that arrives from then on
  // is not lost. One that comes before the session is published below only sets the flag, which
  // Pump() reads.
  interruptSignal.store(0);
  StopSignals stopSignals;
  activeSession.store(&session);
  // Declared after the session and the handlers, so it is destroyed before them: the pointer is
  // empty before the session it names is gone, also when an exception leaves this function.
  struct Forget {
    ~Forget() { activeSession.store(nullptr); }
  } forget;

  // Each log is its own scan; the results and the sources of all of them are
  // gathered here (a scan starts both afresh).
  std::string results;
  SourceRegistry sources;
  size_t alerts = 0;
  bool failed = false, canceled = false;
  for (size_t k = 0; k < logs.size() && !canceled; ++k) {
    request.logPath = logs[k];
    console.SetFile(logs[k], several);
    if (several && !options.quiet)
      std::fprintf(err, "%s (%zu of %zu)\n", logs[k].c_str(), k + 1, logs.size());
    ScanOutcome outcome;
    try {
      outcome = session.Start(request);
    } catch (const Error& e) {
      // With a single log the error goes to the caller and ends the run. With several, only this
      // log is given up; the console is finished first, so that the message does not land in the
      // progress line.
      if (!several) throw;
      console.Finish();
      std::fprintf(err, "%s: %s\n", logs[k].c_str(), DisplayErrorText(e.what()).c_str());
      failed = true;
      continue;
    }
    console.Finish();
    // Unlike a bad log, a broken standard output ends the whole run, as later logs would have
    // nowhere to print. It is thrown before any results or sources file is written.
    if (!console.WriteError().empty()) throw Error("standard output: " + console.WriteError());
    // A canceled piece is no piece: leaving no file tells the driver so.
    if (!options.pieceOutput.empty() && outcome != ScanOutcome::kCanceled)
      WritePieceFile(options.pieceOutput, recorder.Take(request, session, outcome));
    // A format error checks nothing: it is a failure, and for a single log nothing is written.
    if (outcome == ScanOutcome::kFormatError) {
      // With --piece-output the outcome has already been stored in the piece file, which is how a
      // later merge learns that the log fits no format.
      if (!several) return kFailure;
      failed = true;
      continue;
    }
    // What a canceled scan found is still added below; the loop condition then keeps the next log
    // from starting.
    canceled = outcome == ScanOutcome::kCanceled;
    alerts += session.Alerts().Count();
    if (!options.resultsPath.empty()) results += session.Alerts().ToBytes();
    // Each address once over all the logs, with the name its first log found.
    for (size_t i = 0; i < session.Sources().Count(); ++i) {
      const std::string& entry = session.Sources().Entry(i);
      const size_t dash = entry.find(" - ");
      sources.RegisterPending(entry.substr(0, dash), dash == std::string::npos ? "" : entry.substr(dash + 3));
    }
  }
  // Reached after a cancel as well, and ahead of the output files, so a failure to write those
  // does not lose the names learnt.
  lookups.SaveCache();

  if (!options.resultsPath.empty()) WriteWholeFile(options.resultsPath, results);
  if (!options.sourcesPath.empty()) sources.SaveToFile(options.sourcesPath);
  std::vector<std::string> entries;
  for (size_t i = 0; i < sources.Count(); ++i) entries.push_back(sources.Entry(i));
  // Needs the gathered sources, so it comes after the loop. The summary goes to out behind the
  // result lines and is flushed with them just below.
  report.Finish(entries, out);
  std::fflush(out);
  if (!options.quiet) {
    std::fprintf(err, "%s\n", sources.CountLabel().c_str());
    if (report.Suppressed() > 0)
      std::fprintf(err, "%zu alert(s) suppressed by the allow-list\n", report.Suppressed());
  }
  // A cancel outranks a failed log. SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143;
  // kInterrupted serves when the scan was stopped without a recorded signal.
  if (canceled) return interruptSignal.load() ? 128 + interruptSignal.load() : kInterrupted;
  if (failed) return kFailure;
  // With filters or an allow-list the status follows the reported alerts: if all were filtered
  // out, the run ends as one without alerts.
  const size_t reported = analysing ? report.Reported() : alerts;
  return reported == 0 ? kNoAlerts : kAlerts;
}

namespace {

// The pieces of one log, in log order.
struct LogPieces {
  std::string log;
  // ReadPieces adds the first piece right after it creates the entry, so back() is valid on an
  // entry it has already stored.
  std::vector<Piece> pieces;
  bool formatError = false;  // the sample fits no format: the log was not checked
};

// Names a piece in messages: "access.log bytes 0:1000", or "access.log bytes 1000:" when it runs
// to the end of the file.
std::string RangeText(const Piece& piece) {
  if (piece.whole) return piece.log;
  return piece.log + " bytes " + std::to_string(piece.range.begin) + ":" +
         (piece.range.end < 0 ? std::string() : std::to_string(piece.range.end));
}

// Reads the listed piece files and groups them by log; a log's pieces must
// cover it from its first byte to its end without a gap, and all be complete.
std::vector<LogPieces> ReadPieces(const std::string& listPath) {
  std::vector<LogPieces> logs;
  for (const std::string& line : SplitLines(ReadWholeFile(listPath))) {
    if (line.empty()) continue;
    // Without a tab substr takes the whole line as the path. A name after the tab replaces the one
    // stored in the piece, and the grouping below uses the replaced name.
    const size_t tab = line.find('\t');
    Piece piece = ReadPieceFile(line.substr(0, tab));
    if (tab != std::string::npos) piece.log = line.substr(tab + 1);
    // A piece continues the last log only if the names match, neither is a whole log, and the
    // previous one stops at a fixed byte. Only the last log is compared, so the pieces of one log
    // have to stand together in the list, in order.
    const bool goesOn = !logs.empty() && logs.back().log == piece.log && !piece.whole &&
                        !logs.back().pieces.back().whole && logs.back().pieces.back().range.end >= 0;
    if (goesOn) {
      const Piece& before = logs.back().pieces.back();
      // The bytes have to meet exactly. After 0:1000 the next piece must begin at 1000; one that
      // begins at 1200 is refused with "no piece holds bytes 1000 to 1200".
      if (piece.range.begin != before.range.end)
        throw Error(piece.log + ": no piece holds bytes " + std::to_string(before.range.end) + " to " +
                    std::to_string(piece.range.begin));
    } else {
      // A new log starts here, so the one before it has to be closed: by a whole piece or by one
      // with an open end.
      if (!logs.empty() && !logs.back().pieces.back().whole && logs.back().pieces.back().range.end >= 0)
        throw Error(logs.back().log + ": no piece holds its end, from byte " +
                    std::to_string(logs.back().pieces.back().range.end));
      if (!piece.whole && piece.range.begin != 0)
        throw Error(piece.log + ": no piece holds its start, up to byte " +
                    std::to_string(piece.range.begin));
      logs.push_back(LogPieces{piece.log, {}});
    }
    // One piece with a format error marks the whole log, whatever its other pieces found.
    if (piece.outcome == Piece::Outcome::kFormatError) logs.back().formatError = true;
    if (piece.outcome == Piece::Outcome::kCanceled)
      throw Error(RangeText(piece) + ": the piece was canceled");
    logs.back().pieces.push_back(std::move(piece));
  }
  // The same test as above for the last log, which no following line has checked. An empty list
  // passes and gives no logs.
  if (!logs.empty() && !logs.back().pieces.back().whole && logs.back().pieces.back().range.end >= 0)
    throw Error(logs.back().log + ": no piece holds its end, from byte " +
                std::to_string(logs.back().pieces.back().range.end));
  return logs;
}

}  // namespace

int RunMerge(const ScanOptions& options, FILE* out, FILE* err) {
  // No log is read here, so the empty list leaves only the checks on folders, permissions and
  // outputs that name the same file.
  CheckOutputs(options, {});
  std::vector<LogPieces> logs = ReadPieces(options.mergeList);
  // As a run over several logs does it, a log that fits no format is
  // reported and left out, and the run fails at its end; a single log fails
  // before anything is written.
  const bool several = logs.size() > 1;
  if (!several && !logs.empty() && logs[0].formatError)
    throw Error(logs[0].log + ": Error: Incorrect Log File Format.");
  bool failed = false;

  // Every distinct address is looked up once, as a scan does it: in the
  // background from the start, its name entered when the answer comes.
  Lookups setup(options, err);
  // With --no-resolve the pointer stays null, which skips both the submitting here and the waiting
  // below. It is declared after setup, so the resolver is destroyed before the cache it points to.
  std::unique_ptr<HostNameLookups> lookups = options.resolve ? setup.Make() : nullptr;
  if (lookups)
    for (const LogPieces& log : logs)
      for (const Piece& piece : log.pieces)
        for (const std::string& address : piece.sources) lookups->Submit(address);

  ConsoleSink sink(options, out, err);
  AlertList alerts;
  SourceRegistry sources;
  for (LogPieces& log : logs) {
    if (log.formatError) {
      std::fprintf(err, "%s: Error: Incorrect Log File Format.\n", log.log.c_str());
      failed = true;
      continue;
    }
    sink.SetFile(log.log, several);
    bool fellBack = false;
    // Gathered over all the pieces first, so the notice appears once for a log and not once for
    // each piece.
    for (const Piece& piece : log.pieces) fellBack = fellBack || piece.fellBack;
    if (fellBack && !options.quiet)
      std::fprintf(err, "%s: the log does not fit the chosen format; scanning it as \"%s\"\n",
                   log.log.c_str(), kCommonLogFormat);
    // Each piece counts its lines from its own first one.
    int64_t linesBefore = 0;
    for (Piece& piece : log.pieces) {
      for (size_t i = 0; i < piece.alerts.size(); ++i) {
        const PieceAlert& found = piece.alerts[i];
        // The alert enters the list first, and the sink is then given the list's own cells, so
        // what is printed and what --results saves come from the same entry.
        const size_t index = AddAlertCells(alerts, piece.Cells(i), found.statusCode, found.deep);
        sink.AlertRecorded(Alert{index, linesBefore + found.line, alerts.Cells(index),
                                 alerts.StatusCode(index), found.deep});
        // Cell 1 holds the address, in the same order as the JSON names.
        sources.RegisterPending(piece.alerts[i].cells[1]);
      }
      // The alerts now live in the list, so the piece's copy is released at once and memory does
      // not hold both for the whole merge. The line count below is a separate field and must be
      // added even for a piece without alerts.
      piece.alerts = {};
      linesBefore += piece.lines;
    }
  }
  sink.Finish();
  // Comes after the alerts are printed and flushed, so slow lookups hold up only the sources. Each
  // turn waits up to 50 ms and enters the answers that have come, until none is outstanding.
  while (lookups && lookups->Outstanding() > 0) {
    lookups->WaitForAnswers(std::chrono::milliseconds(50));
    for (const HostAnswer& answer : lookups->Collect()) sources.SetHostName(answer.address, answer.name);
  }
  // Saved before the error check below, so the names learnt survive a failed standard output.
  setup.SaveCache();
  if (!sink.WriteError().empty()) throw Error("standard output: " + sink.WriteError());
  // Written only once standard output is known to have taken everything.
  if (!options.resultsPath.empty()) alerts.SaveToFile(options.resultsPath);
  if (!options.sourcesPath.empty()) sources.SaveToFile(options.sourcesPath);
  if (!options.quiet) std::fprintf(err, "%s\n", sources.CountLabel().c_str());
  // A log left out for its format outranks the alerts found in the others.
  if (failed) return kFailure;
  return alerts.Empty() ? kNoAlerts : kAlerts;
}

}  // namespace tervane::cli
