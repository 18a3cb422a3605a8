// The scan run: one ScanRequest in, typed events out.
//
// A front end (the desktop program, the command-line scanner, a test) fills
// a ScanRequest, implements the ScanSink callbacks it cares about, and calls
// ScanSession::Start(). Start() runs the whole scan on the calling thread and
// returns how it ended; the sink hears of every alert, new source address,
// phase and progress step as they happen, in log order. The sink's Pump()
// runs between lines, so a window can handle its own events (a Stop click
// among them) while the scan works.
//
// Typical use:
//   ScanRequest request;
//   request.logPath = "access.log";
//   request.programFolder = ProgramFolder();
//   ScanSession session(sink, store, resolver);
//   ScanOutcome outcome = session.Start(request);
//   session.Alerts().SaveToFile("results.txt");
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AlertList.h"
#include "engine/AsyncResolver.h"
#include "engine/CheckedLines.h"
#include "engine/FieldMap.h"
#include "engine/LineRules.h"
#include "engine/LogFormat.h"
#include "engine/LogRange.h"
#include "engine/SignatureStore.h"
#include "engine/SourceRegistry.h"
#include "engine/Text.h"

namespace tervane {

// Picks the format of a log from its sample (its first physical lines,
// directives included): sets name, positions and reader (nullptr for a
// positions format) and returns true, or returns false when no format reads it.
using FormatDetector = std::function<bool(const std::vector<std::string>& sample, std::string& name,
                                          FieldMap& positions, std::shared_ptr<const LogFormat>& reader)>;

// What one scan is asked to do. Plain values: the session copies the request
// and never writes to it.
struct ScanRequest {
  std::string logPath;                        // "-" for standard input; ".gz" is decompressed
  FieldMap fieldMap;                          // positions of the chosen format
  std::string formatName = kCommonLogFormat;  // its name; "Common Log Format" is the built-in one
  // The chosen format's reader when it is more than positions (a format
  // string, JSON lines, W3C); nullptr: the positions of fieldMap.
  std::shared_ptr<const LogFormat> reader;
  // Set for auto-detection: replaces fieldMap, formatName and reader by what
  // it finds in the sample (the Common Log Format when it finds nothing).
  FormatDetector detect;
  bool knownPaths = false;           // also run the known-path lookup
  std::string programFolder;         // "Defdoc.cfg" lives here; ends in "/"
  unsigned threads = 0;              // checking threads; 0: one per core
  size_t maxLine = kDefaultMaxLine;  // bytes of a line that are kept and checked; the rest is skipped
  // Only the lines that start in this byte range of a plain file (see
  // engine/LogRange.h). The format check still samples the file's start, as
  // a scan of the whole file would; the line count is not taken (the
  // progress maximum is unknown), and line numbers count from the range's
  // first line.
  std::optional<LogRange> range;
  bool deepChecks = true;  // the deep checks after the line checks; off, exactly the line checks run
  // Count the log's lines first, for the progress maximum. A caller that
  // shows no progress leaves it out and saves a pass over the log; the
  // maximum is then unknown (-1), as for standard input.
  bool countLines = true;
};

// The stages a scan passes through, in this order; kResolving and kChecking
// alternate around each reverse lookup. With background lookups, kResolving
// comes once instead, after the last line, while the scan waits for the
// answers still out. A scan ends in exactly one of kDone, kCanceled or kFailed.
enum class ScanPhase : uint8_t {
  kCompiling,  // building the signature sets
  kCounting,   // the first pass over the log (counting its lines)
  kSampling,   // reading the sample lines and checking the format
  kChecking,   // the line loop
  kResolving,  // a reverse lookup of a new source address (or the last ones)
  kDone,       // the log was checked to its end
  kCanceled,   // stopped (Stop(), or the sink asked to stop)
  kFailed,     // an error ends the scan; Start() throws it after this phase
};

// The status text shown for a phase: "Compiling database...", "Completed.",
// ...; the empty text for a phase that has none of its own (kSampling, kFailed).
std::string_view PhaseText(ScanPhase phase);

// How a scan ended (errors are thrown instead).
enum class ScanOutcome : uint8_t {
  kCompleted,    // the whole log was checked
  kCanceled,     // stopped before the end; what was found so far stays
  kFormatError,  // the sample line fits neither the chosen nor the default format: nothing was checked
};

// A sink's answer: go on, or end the scan as canceled.
enum class SinkReply : uint8_t { kContinue, kStop };

// An alert as it is recorded.
struct Alert {
  size_t index;                 // position among the scan's alerts (Alerts()), from 0
  int64_t lineNumber;           // the log line it was found in, from 1
  AlertCells cells;             // the report cells; valid until the next Start()
  std::string_view statusCode;  // the line's status field (the Status cell shows its text)
  bool deep = false;            // found by the deep checks (the line checks found nothing)
};

// What the scan reports. Every method has a default, so a sink implements
// only what it shows. All calls come from the thread that called Start().
class ScanSink {
 public:
  virtual ~ScanSink() = default;

  // Called once before the signature sets are built and once before every
  // line: the host's own events may run here (Stop() among them). Start()
  // must not be called from inside. kStop ends the scan as canceled: the line
  // about to be checked is counted but not checked.
  virtual SinkReply Pump() { return SinkReply::kContinue; }
  // Called every few milliseconds while the scan waits for input (a slow
  // disk, a pipe); a sink that lets its events run only now and then in
  // Pump() should let them run each time here.
  virtual SinkReply PumpWhileWaiting() { return Pump(); }

  virtual void PhaseChanged(ScanPhase /*phase*/) {}
  // position: lines read so far, never above a known maximum; maximum: the
  // line count of the first pass, or -1 when it is unknown (standard input).
  // Reported once per line; Progress(0, 0) at the start of a scan.
  virtual void Progress(int64_t /*position*/, int64_t /*maximum*/) {}

  // The alerts of the last scan are gone (before the first new one).
  virtual void AlertsCleared() {}
  // kStop ends the scan as canceled after this alert.
  virtual SinkReply AlertRecorded(const Alert& /*alert*/) { return SinkReply::kContinue; }

  // The sources list was emptied / got an entry (its text) at a sorted position.
  virtual void SourcesCleared() {}
  virtual void SourceAdded(size_t /*position*/, const std::string& /*entry*/) {}
  // With background lookups (ScanSession::SetLookups): a host name arrived
  // for a listed address; its entry, now entry (address " - " name), moved
  // from one position to another (possibly the same).
  virtual void SourceUpdated(size_t /*from*/, size_t /*to*/, const std::string& /*entry*/) {}

  // The sample line did not fit the chosen positions, so the scan goes on
  // with the Common Log Format positions (named by name); a front end that
  // keeps the format choice should keep these positions too.
  virtual void FormatFellBack(const std::string& /*name*/) {}
  // Auto-detection chose a format (name), or found none (empty name: the
  // scan runs as Common Log Format).
  virtual void FormatDetected(const std::string& /*name*/) {}
  // After the last line: count lines could not be read with the format
  // (name) and were not checked. Not called when every line was read.
  virtual void LinesUnreadable(int64_t /*count*/, const std::string& /*name*/) {}
  // The sample line fits no positions: "Error: Incorrect Log File Format.".
  // Start() returns kFormatError right after.
  virtual void FormatError(const std::string& /*message*/) {}
};

// "Line " position " of " maximum (no " of " part for a maximum below 0).
std::string LineLabelText(int64_t position, int64_t maximum);

// "Attemped Attacks: " count.
std::string AlertCounterText(size_t count);

class ScanSession {
 public:
  // sink, store and resolver must outlive the session.
  ScanSession(ScanSink& sink, SignatureStore& store, Resolver& resolver);
  ScanSession(const ScanSession&) = delete;
  ScanSession& operator=(const ScanSession&) = delete;

  // Runs one scan to its end and says how it ended. A call while a scan runs
  // (from inside the sink) does nothing and returns kCanceled. Throws Error,
  // after PhaseChanged(kFailed), for the log's I/O errors ("File not found",
  // ...), a missing "Defdoc.cfg" ("Cannot open file ...") and a malformed or
  // missing container; what was found before the error stays.
  ScanOutcome Start(const ScanRequest& request);
  // Asks the running scan to end as canceled at its next line (or soon, in
  // the count pass); no effect when none runs. Safe from any thread and
  // from a signal handler.
  void Stop() { cancelRequested_.store(true, std::memory_order_relaxed); }

  // Host names from background lookups: each scan makes its own lookups with
  // factory and checks on without waiting for them; a new address is listed
  // bare and takes its name when the answer comes (SourceUpdated). A scan
  // that reaches the end of the log then waits for the answers still out
  // (kResolving; the sink pumps meanwhile, and Stop() ends the wait with
  // kCanceled). The resolver given to the constructor is then not used. An
  // Error thrown by factory fails the scan. An empty factory switches them off.
  using LookupFactory = std::function<std::unique_ptr<HostNameLookups>()>;
  void SetLookups(LookupFactory factory) { lookupFactory_ = std::move(factory); }

  bool Scanning() const { return scanning_; }
  // The alerts and the sources list of the last scan (or the running one).
  const AlertList& Alerts() const { return alerts_; }
  const SourceRegistry& Sources() const { return sources_; }
  // The number of the line being checked (1 for the first line read),
  // counting on past the progress maximum; valid during and after a scan.
  int64_t LineNumber() const { return lineNumber_; }

 private:
  ScanOutcome Run(const ScanRequest& request);
  int64_t CountWhilePumping(const std::string& path, unsigned threads);
  SinkReply RecordAlert(const CheckedBlock::Alert& alert, std::string_view description,
                        struct StatusLookup& status, const FieldMap& map, bool deep);
  void RegisterSource(const std::string& address);
  // Enters at most `most` of the answers that have come.
  void ApplyHostNames(size_t most);

  ScanSink& sink_;
  SignatureStore& store_;
  Resolver& resolver_;
  Resolver* lookups_ = nullptr;  // during a scan: resolver_, or lookups started ahead through it
  LookupFactory lookupFactory_;
  HostNameLookups* background_ = nullptr;  // during a scan with background lookups
  // Answers that came before their address was registered (it is looked up
  // as soon as the block holding its line has been checked).
  std::unordered_map<std::string, std::string> earlyNames_;
  std::vector<HostAnswer> answers_;  // collected, entered up to nextAnswer_
  size_t nextAnswer_ = 0;
  AlertList alerts_;
  SourceRegistry sources_;
  bool scanning_ = false;
  std::atomic<bool> cancelRequested_{false};
  int64_t lineNumber_ = 0;
};

}  // namespace tervane
