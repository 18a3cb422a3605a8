#include "cli/ScanCommand.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>

#include "engine/ProgramFolder.h"
#include "engine/ScanSession.h"
#include "engine/Text.h"
#include "profiles/FormatProfiles.h"
#include "signatures/ContainerStore.h"

namespace tervane::cli {

namespace {

std::atomic<bool> interruptRequested{false};

std::string Escaped(std::string_view text, bool forTerminal) {
  if (!forTerminal) return std::string(text);
  std::string out;
  out.reserve(text.size());
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 32 || b >= 127) {
      // Log bytes need not be UTF-8: every byte above 126 stands for itself (Latin-1).
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// The command line's face of the scan: alerts to out, status and progress to err.
class ConsoleSink : public ScanSink {
 public:
  ConsoleSink(const ScanOptions& options, FILE* out, FILE* err)
      : options_(options), out_(out), err_(err), outTty_(isatty(fileno(out))), errTty_(isatty(fileno(err))) {}

  bool Interrupted() const { return interrupted_; }

  SinkReply Pump() override {
    if (interruptRequested.load(std::memory_order_relaxed)) interrupted_ = true;
    return interrupted_ ? SinkReply::kStop : SinkReply::kContinue;
  }
  void PhaseChanged(ScanPhase phase) override {
    // The lookup texts come and go around every new address: not worth a line each.
    if (phase == ScanPhase::kResolving) return;
    Status(PhaseText(phase));
  }
  void Progress(int64_t position, int64_t maximum) override {
    if (position == 0) {
      started_ = std::chrono::steady_clock::now();
      lines_ = 0;
      return;
    }
    ++lines_;
    if (!errTty_ || options_.quiet || (lines_ & 0xFFFF) != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ < std::chrono::milliseconds(200)) return;
    lastDraw_ = now;
    DrawProgress(position, maximum, now);
  }
  void FormatFellBack(const std::string& name) override {
    if (options_.quiet) return;
    ClearProgress();
    std::fprintf(err_, "the log does not fit the chosen format; scanning it as \"%s\"\n", name.c_str());
  }
  void FormatError(const std::string& message) override {
    ClearProgress();
    std::fprintf(err_, "%s\n", message.c_str());
  }
  SinkReply AlertRecorded(const Alert& alert) override {
    std::string line;
    if (options_.json) {
      line = "{\"line\": " + std::to_string(alert.lineNumber);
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
      line = Escaped(ResultLine(alert.cells), outTty_);
      line += '\n';
    }
    if (outTty_) ClearProgress();
    std::fwrite(line.data(), 1, line.size(), out_);
    return SinkReply::kContinue;
  }

  void Finish() {
    ClearProgress();
    std::fflush(out_);
  }

 private:
  void Status(std::string_view text) {
    if (text.empty() || options_.quiet || text == lastStatus_) return;
    lastStatus_ = text;
    ClearProgress();
    if (options_.timing)
      std::fprintf(err_, "%8.3f s  %.*s\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - created_).count(),
                   static_cast<int>(text.size()), text.data());
    else
      std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  void DrawProgress(int64_t position, int64_t maximum, std::chrono::steady_clock::time_point now) {
    double seconds = std::chrono::duration<double>(now - started_).count();
    double rate = seconds > 0 ? static_cast<double>(lines_) / seconds : 0;
    char text[160];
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
    std::fputs("\r\033[K", err_);
    progressShown_ = false;
  }

  const ScanOptions& options_;
  FILE* out_;
  FILE* err_;
  bool outTty_, errTty_;
  bool interrupted_ = false, progressShown_ = false;
  std::string lastStatus_;
  int64_t lines_ = 0;
  std::chrono::steady_clock::time_point started_{}, lastDraw_{};
  const std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
};

std::string WithSlash(std::string dir) {
  if (dir.empty()) dir = ".";
  if (dir.back() != '/') dir += '/';
  return dir;
}

void SigintHandler(int) {
  interruptRequested.store(true);
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the process at once
}

}  // namespace

void RequestInterrupt() { interruptRequested.store(true); }

std::string ScanUsage() {
  return R"(Usage: tervane-scan [options] LOG
Scans a web-server access log for attack attempts and prints one result line
per alert:
  DATE TIME - IP - METHOD REQUEST VERSION - DESCRIPTION - STATUS
LOG "-" reads standard input (then without a line count); a name ending in
".gz" is decompressed on the fly.

Options:
  --format NAME      the log format: a profile of the Conf folder beside the
                     program (default "Common Log Format", built in)
  --list-formats     list the known formats and exit
  --known            also use the known attack signatures (exact vulnerable
                     paths: "Use Known Attack Signatures")
  --no-deep          only the line checks: no decoding, expression rules or
                     request-shape checks after them (the deep checks are on
                     by default)
  --results FILE     write the results file (one CR LF line per alert)
  --sources FILE     write the intruder address list (sorted, CR LF lines)
  --no-resolve       list addresses without reverse DNS lookups
  --json             print one JSON object per alert instead of the result
                     line: line, date_time, ip, request, description, status,
                     and "stage": "deep" for an alert of the deep checks
  --threads N        worker threads for the checks (default: all cores)
  --program-dir DIR  take signatures, profiles, Keys.cfg and Defdoc.cfg from
                     DIR instead of the program's own folder
  -q, --quiet        no status texts or progress on standard error
  --timing           show the seconds since start beside each status text
  -h, --help         show this help

Standard error carries the status texts ("Analyzing log...", "Completed."),
a progress line when it is a terminal, and error messages.
Ctrl-C stops the scan like the Stop button: it ends "Canceled." and the
--results and --sources files still receive what was found so far.

Exit status: 0 completed without alerts, 1 completed with alerts, 2 error
(e.g. "Error: Incorrect Log File Format.", "Invalid file format.",
"Cannot open file ..."), 130 interrupted.
)";
}

ScanOptions ParseScanOptions(const std::vector<std::string>& args) {
  ScanOptions options;
  std::vector<std::string> positional;
  auto value = [&](size_t& i, const std::string& name) -> std::string {
    if (i + 1 >= args.size()) throw Error("option " + name + " needs a value");
    return args[++i];
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
    } else if (a == "--json") {
      options.json = true;
    } else if (a == "--threads") {
      std::string text = value(i, a);
      int32_t n = 0;
      try {
        n = StrToInt(text);
      } catch (const Error&) {
        n = -1;
      }
      if (n < 1 || n > 256) throw Error("--threads needs a number from 1 to 256, not '" + text + "'");
      options.threads = static_cast<unsigned>(n);
    } else if (a == "--timing") {
      options.timing = true;
    } else if (a == "-q" || a == "--quiet") {
      options.quiet = true;
    } else if (a == "-h" || a == "--help") {
      options.help = true;
    } else {
      throw Error("unknown option " + a + " (see --help)");
    }
  }
  if (options.help || options.listFormats) return options;
  if (positional.size() != 1)
    throw Error(positional.empty() ? "no log named (see --help)" : "more than one log named");
  options.logPath = positional[0];
  return options;
}

int RunScan(const ScanOptions& options, FILE* out, FILE* err) {
  if (options.help) {
    std::fputs(ScanUsage().c_str(), out);
    return kNoAlerts;
  }
  const std::string programDir = options.programDir.empty() ? ProgramFolder() : options.programDir;
  std::vector<std::string> formats = DiscoverProfiles(programDir);
  if (options.listFormats) {
    std::fprintf(out, "%s\n", kCommonLogFormat);
    for (const std::string& name : formats)
      if (name != kCommonLogFormat) std::fprintf(out, "%s\n", name.c_str());
    return kNoAlerts;
  }

  ScanRequest request;
  request.logPath = options.logPath;
  request.knownPaths = options.known;
  request.deepChecks = options.deep;
  request.programFolder = programDir;
  request.threads = options.threads;
  if (!options.format.empty()) {
    bool found = false;
    for (const std::string& name : formats) found = found || name == options.format;
    if (!found && options.format != kCommonLogFormat) {
      std::string message =
          "unknown format \"" + options.format + "\"; known formats:\n  " + kCommonLogFormat;
      for (const std::string& name : formats)
        if (name != kCommonLogFormat) message += "\n  " + name;
      throw Error(message);
    }
    request.formatName = options.format;
    if (found && !FindProfileFile(programDir, options.format) && !options.quiet)
      std::fprintf(
          err, "warning: the profile \"%s\" lies in a sub-folder of %sConf; the default positions apply\n",
          options.format.c_str(), programDir.c_str());
    LoadProfile(programDir, options.format, request.fieldMap);
  }

  ConsoleSink sink(options, out, err);
  ContainerSignatureStore store(programDir);
  SystemResolver systemResolver;
  NoResolver noResolver;
  ScanSession session(sink, store, options.resolve ? static_cast<Resolver&>(systemResolver) : noResolver);

  interruptRequested.store(false);
  auto previous = std::signal(SIGINT, SigintHandler);
  struct RestoreSignal {
    void (*handler)(int);
    ~RestoreSignal() { std::signal(SIGINT, handler); }
  } restore{previous};

  const ScanOutcome outcome = session.Start(request);
  sink.Finish();

  // A format error checks nothing: it is a failure, and nothing is written.
  if (outcome == ScanOutcome::kFormatError) return kFailure;
  if (!options.resultsPath.empty()) session.Alerts().SaveToFile(options.resultsPath);
  if (!options.sourcesPath.empty()) session.Sources().SaveToFile(options.sourcesPath);
  if (!options.quiet) std::fprintf(err, "%s\n", session.Sources().CountLabel().c_str());
  if (outcome == ScanOutcome::kCanceled) return kInterrupted;
  return session.Alerts().Empty() ? kNoAlerts : kAlerts;
}

}  // namespace tervane::cli
