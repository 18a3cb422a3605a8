#include "engine/ScanSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/CheckedLines.h"
#include "engine/ClientField.h"
#include "engine/FieldToolkit.h"
#include "engine/LineChecks.h"
#include "engine/LogRange.h"
#include "engine/LogReader.h"
#include "engine/PrefetchResolver.h"

namespace tervane {

namespace {

constexpr const char* kFormatError = "Error: Incorrect Log File Format.";

// Host names that arrive together are entered a few per line (and more per
// pump while the scan waits), so that a burst of answers never keeps a
// window from its events.
constexpr size_t kAnswersPerLine = 8;
constexpr size_t kAnswersPerPump = 256;

// An ip field the format check accepts: a dotted IPv4 address by the
// toolkit's rules, an IPv6 address (servers log IPv6 clients as such) or a
// host name (servers with name lookups on log those).
bool IsMalformedClient(std::string_view field) { return !IsWellFormedClient(field); }

// W3C logs open with directive lines ("#Software:", "#Fields:" ...), and a
// server writes a fresh block of them whenever it restarts.
bool IsDirective(std::string_view line) {
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // a UTF-8 byte order mark
  return !line.empty() && line[0] == '#';
}

// Restores the "no scan running" mark on every way out of Start.
struct ScanningFlag {
  bool& flag;
  explicit ScanningFlag(bool& f) : flag(f) { flag = true; }
  ~ScanningFlag() { flag = false; }
};

// The start of a log (empty when it holds five lines or fewer, unless a
// format is to be detected), and the input the line loop reads.
struct Sample {
  std::vector<std::string> physical;  // directives included, in log order (for detection)
  LineList lines;                     // the first six lines that are no directive
  int64_t lineTotal = -1;             // -1: not counted (standard input)
  std::unique_ptr<LogInput> loopInput;
};

// Reads physical lines up to the wanted-th that is no directive: all of
// them go to sample.physical (for detection), the first six that are no
// directive to sample.lines (the format check's sample).
void ReadSample(std::unique_ptr<LogInput> input, size_t wanted, size_t maxLine, Sample& sample) {
  LogReader reader(std::move(input), 1 << 16);
  std::vector<std::string> lines;
  for (size_t taken = 0; taken < wanted;) {
    std::string line = reader.ReadPhysicalLine(maxLine);
    if (!IsDirective(line)) {
      if (lines.size() < 6) lines.push_back(line);
      ++taken;
    }
    sample.physical.push_back(std::move(line));
  }
  sample.lines = LineList(std::move(lines));
}

// The client field the format check judges. At positions: that of the
// sixth sample line. With a reader: that of the sixth line it reads as a
// request (the directives before it applied), or of the last one when it
// reads fewer; a server's own notices ("Proxy started.") are no requests and
// do not count. Empty when it reads none.
std::string ClientOfSixth(const Sample& sample, const LogFormat* reader, const FieldMap& map) {
  if (!reader) return std::string(LineField(sample.lines[5], map.ip));
  ReadContext context(*reader);
  LineFields fields;
  std::string client;
  int read = 0;
  for (const std::string& line : sample.physical) {
    if (reader->Read(line, fields, context) != LineKind::kRequest) continue;
    client = fields.client;
    if (++read == 6) break;
  }
  return client;
}

// A log that can be read only once (standard input, a pipe, a terminal) is
// read once: its start is kept in memory for the sample.
bool ReadOnce(const std::string& path) {
  if (path == "-") return true;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

}  // namespace

// Status texts by code, as the case-insensitive name lookup finds them,
// remembered per distinct status field.
struct StatusLookup {
  const LineList& texts;
  std::unordered_map<std::string, std::string> cache;

  const std::string& Get(std::string_view code) {
    auto it = cache.find(std::string(code));
    if (it != cache.end()) return it->second;
    return cache.emplace(std::string(code), texts.Value(code)).first->second;
  }
};

std::string_view PhaseText(ScanPhase phase) {
  switch (phase) {
    case ScanPhase::kCompiling:
      return "Compiling database...";
    case ScanPhase::kCounting:
      return "Initializing... (Please wait... This can take some minutes)";
    case ScanPhase::kChecking:
      return "Analyzing log...";
    case ScanPhase::kResolving:
      return "Checking IP address...";
    case ScanPhase::kDone:
      return "Completed.";
    case ScanPhase::kCanceled:
      return "Canceled.";
    case ScanPhase::kSampling:
    case ScanPhase::kFailed:
      break;
  }
  return {};
}

std::string LineLabelText(int64_t position, int64_t maximum) {
  std::string text = "Line " + std::to_string(position);
  if (maximum >= 0) text += " of " + std::to_string(maximum);
  return text;
}

std::string AlertCounterText(size_t count) { return "Attemped Attacks: " + std::to_string(count); }

ScanSession::ScanSession(ScanSink& sink, SignatureStore& store, Resolver& resolver)
    : sink_(sink), store_(store), resolver_(resolver) {}

ScanOutcome ScanSession::Start(const ScanRequest& request) {
  if (scanning_) return ScanOutcome::kCanceled;  // a call from inside the running scan's sink
  ScanningFlag running(scanning_);
  try {
    return Run(request);
  } catch (...) {
    sink_.PhaseChanged(ScanPhase::kFailed);
    throw;
  }
}

ScanOutcome ScanSession::Run(const ScanRequest& request) {
  const unsigned threads =
      request.threads ? request.threads : std::max(1u, std::thread::hardware_concurrency());
  cancelRequested_ = false;
  lineNumber_ = 0;
  sink_.Progress(0, 0);
  sink_.PhaseChanged(ScanPhase::kCompiling);
  sources_.Clear();
  sink_.SourcesCleared();
  if (sink_.Pump() == SinkReply::kStop) cancelRequested_ = true;

  LineList patterns;
  store_.LoadPatterns(patterns);
  // The expression rules compile (or come from their cache) beside the
  // rest of the preparation, which takes about as long.
  std::future<ExpressionRules> rules;
  if (request.deepChecks) {
    LineList ruleLines;
    store_.LoadExpressionRules(ruleLines);
    rules = std::async(std::launch::async, [ruleLines = std::move(ruleLines)] {
      return ExpressionRules(ParseExpressionRules(ruleLines), ExpressionCacheDir());
    });
  }
  // So does the pattern automaton, beside the known paths' loading.
  std::future<std::shared_ptr<const CompiledPatterns>> compiling =
      std::async(std::launch::async, [&patterns] { return CompilePatterns(patterns); });
  PathSet knownPaths;
  if (request.knownPaths) store_.LoadKnownPaths(knownPaths);
  const std::shared_ptr<const CompiledPatterns> compiled = compiling.get();
  std::optional<DeepChecks> deep;
  if (request.deepChecks) deep.emplace(knownPaths, patterns, ExpressionRules(), compiled);
  alerts_.Clear();
  sink_.AlertsCleared();

  sink_.PhaseChanged(ScanPhase::kCounting);
  int64_t unreadable = 0;
  std::string formatName = request.formatName;
  auto finishCanceled = [&] {
    if (unreadable > 0) sink_.LinesUnreadable(unreadable, formatName);
    sink_.PhaseChanged(ScanPhase::kCanceled);
    sink_.Pump();
    return ScanOutcome::kCanceled;
  };
  // Detection reads a longer sample than the check, and short logs too; a
  // reader beyond positions looks past lines it cannot read.
  const size_t wanted = request.detect || request.reader ? 20 : 6;
  Sample sample;
  if (request.range || (!request.countLines && !ReadOnce(request.logPath))) {
    // A piece of a larger scan: the whole file's format check, then only
    // the range's lines. Uncounted, the whole file's.
    sample.loopInput =
        request.range ? OpenLogRange(request.logPath, *request.range) : LogInput::Open(request.logPath);
    sink_.PhaseChanged(ScanPhase::kSampling);
    const bool moreThanFive =
        HasMoreLinesThan(*LogInput::Open(request.logPath, &cancelRequested_), 5, &cancelRequested_);
    if (cancelRequested_) return finishCanceled();
    if (moreThanFive || request.detect)
      ReadSample(LogInput::Open(request.logPath), wanted, request.maxLine, sample);
    if (!moreThanFive) sample.lines = LineList();
  } else if (ReadOnce(request.logPath)) {
    // One pass only: the start is kept in memory for the sample.
    auto input = LogInput::Open(request.logPath, &cancelRequested_);
    LogStart start = ReadLogStart(*input, 6, std::max(request.maxLine, kDefaultMaxLine));
    if (cancelRequested_) return finishCanceled();
    if (start.lines >= 6 || (request.detect && start.lines > 0))
      ReadSample(LogInput::FromMemory(start.bytes), wanted, request.maxLine, sample);
    if (start.lines < 6) sample.lines = LineList();
    sample.loopInput = LogInput::FromMemory(std::move(start.bytes), std::move(input));
  } else {
    // The count comes before any check: it may use every core, whatever the
    // number of checking threads.
    sample.lineTotal = CountWhilePumping(
        request.logPath, std::max(threads, std::max(1u, std::thread::hardware_concurrency())));
    if (cancelRequested_) return finishCanceled();
    sink_.PhaseChanged(ScanPhase::kSampling);
    if (sample.lineTotal > 5 || (request.detect && sample.lineTotal > 0))
      ReadSample(LogInput::Open(request.logPath), wanted, request.maxLine, sample);
    if (sample.lineTotal <= 5) sample.lines = LineList();
    sample.loopInput = LogInput::Open(request.logPath);
  }
  sample.loopInput = LogInput::Bounded(std::move(sample.loopInput), request.maxLine);

  FieldMap map = request.fieldMap;
  std::shared_ptr<const LogFormat> reader = request.reader;
  if (request.detect) {
    FieldMap positions = FieldMap::CommonLogFormat();
    std::string name;
    std::shared_ptr<const LogFormat> found;
    const bool detected = request.detect(sample.physical, name, positions, found);
    map = detected ? positions : FieldMap::CommonLogFormat();
    formatName = detected ? name : kCommonLogFormat;
    reader = detected ? found : nullptr;
    sink_.FormatDetected(detected ? name : std::string());
  }
  if (reader && reader->kind() == LogFormat::Kind::kPositions) {
    map = reader->positions();
    reader = nullptr;
  }
  if (sample.lines.Count() == 6) {
    bool isDefault = formatName == kCommonLogFormat;
    if (IsMalformedClient(ClientOfSixth(sample, reader.get(), map))) {
      map = FieldMap::CommonLogFormat();
      reader = nullptr;
      formatName = kCommonLogFormat;
      isDefault = true;
      sink_.FormatFellBack(kCommonLogFormat);
    }
    if (isDefault && IsMalformedClient(ClientOfSixth(sample, reader.get(), map))) {
      sink_.FormatError(kFormatError);
      return ScanOutcome::kFormatError;
    }
  }

  if (deep && !reader) {
    // A server that logs its own pages in absolute form names its host in
    // most of its first lines.
    std::vector<std::string_view> requests;
    for (size_t i = 0; i < sample.lines.Count(); ++i)
      requests.push_back(LineField(sample.lines[i], map.request));
    deep->SetSiteHost(SiteHostOf(requests));
  }
  LineList defaultDocuments;
  defaultDocuments.LoadFromFile(request.programFolder + "Defdoc.cfg");
  LineList statusTexts;
  store_.ReadStatusTexts(statusTexts);
  LineChecker checker(defaultDocuments, std::move(knownPaths), patterns, compiled);
  if (deep) {
    deep->SetRules(rules.get());
    checker.SetDeepChecks(&*deep);
  }
  StatusLookup status{statusTexts, {}};

  sink_.PhaseChanged(ScanPhase::kChecking);
  const int64_t maximum = sample.lineTotal;

  // Reverse lookups of a block's new addresses start when the block comes in.
  std::unique_ptr<HostNameLookups> background = lookupFactory_ ? lookupFactory_() : nullptr;
  std::optional<PrefetchResolver> prefetch;
  if (!background && resolver_.LooksUp()) prefetch.emplace(resolver_);
  lookups_ = prefetch ? &*prefetch : &resolver_;
  background_ = background.get();
  earlyNames_.clear();
  answers_.clear();
  nextAnswer_ = 0;
  struct Forget {
    Resolver*& lookups;
    HostNameLookups*& background;
    ~Forget() {
      lookups = nullptr;
      background = nullptr;
    }
  } forget{lookups_, background_};
  CheckedLines lines = reader ? CheckedLines(std::move(sample.loopInput), checker, *reader, threads)
                              : CheckedLines(std::move(sample.loopInput), checker, map, threads);
  auto whileWaiting = [this] {
    ApplyHostNames(kAnswersPerPump);
    if (sink_.PumpWhileWaiting() == SinkReply::kStop) cancelRequested_ = true;
    return cancelRequested_.load();
  };
  int64_t position = 0;
  while (const CheckedBlock* block = lines.Next(whileWaiting)) {
    unreadable += block->unreadable;
    if (prefetch || background)
      for (const CheckedBlock::Alert& a : block->alerts) {
        std::string_view ip = a.fields ? std::string_view(a.fields->client) : LineField(a.text, map.ip);
        if (sources_.IsRegistered(ip)) continue;
        if (background)
          background->Submit(std::string(ip));
        else
          prefetch->Prefetch(std::string(ip));
      }
    auto alert = block->alerts.begin();
    for (uint32_t i = 0; i < block->lineCount; ++i) {
      if (background && (nextAnswer_ < answers_.size() || background->Ready()))
        ApplyHostNames(kAnswersPerLine);
      if (sink_.Pump() == SinkReply::kStop) cancelRequested_ = true;
      ++lineNumber_;
      if (maximum < 0 || position < maximum) ++position;
      sink_.Progress(position, maximum);
      if (cancelRequested_) return finishCanceled();
      if (alert != block->alerts.end() && alert->line == i) {
        if (RecordAlert(*alert, checker.Description(alert->verdict), status, map,
                        alert->verdict.kind == Verdict::kDeep) == SinkReply::kStop)
          cancelRequested_ = true;
        ++alert;
      }
    }
  }
  if (lines.Abandoned() || cancelRequested_) return finishCanceled();

  auto answersOut = [&] { return background->Outstanding() > 0 || nextAnswer_ < answers_.size(); };
  if (background && answersOut()) {
    sink_.PhaseChanged(ScanPhase::kResolving);
    while (answersOut()) {
      if (nextAnswer_ == answers_.size()) background->WaitForAnswers(std::chrono::milliseconds(10));
      ApplyHostNames(kAnswersPerPump);
      if (sink_.PumpWhileWaiting() == SinkReply::kStop) cancelRequested_ = true;
      if (cancelRequested_) return finishCanceled();
    }
  }
  if (unreadable > 0) sink_.LinesUnreadable(unreadable, formatName);
  sink_.PhaseChanged(ScanPhase::kDone);
  return ScanOutcome::kCompleted;
}

int64_t ScanSession::CountWhilePumping(const std::string& path, unsigned threads) {
  // The count runs beside this thread, which lets the sink's events run (a
  // Stop among them) until it is done.
  auto count =
      std::async(std::launch::async, [&] { return CountLinesInFile(path, threads, &cancelRequested_); });
  while (count.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
    if (sink_.PumpWhileWaiting() == SinkReply::kStop) Stop();
  return count.get();
}

SinkReply ScanSession::RecordAlert(const CheckedBlock::Alert& alert, std::string_view description,
                                   StatusLookup& status, const FieldMap& m, bool deep) {
  const std::string_view line = alert.text;
  std::string_view ip;
  size_t index;
  if (const CheckedBlock::Fields* f = alert.fields.get()) {
    ip = f->client;
    index = alerts_.Add(f->date, f->time, ip, f->method, f->request, f->version, description,
                        status.Get(f->status), f->status, deep);
  } else {
    ip = LineField(line, m.ip);
    const std::string_view code = LineField(line, m.status);
    index = alerts_.Add(LineField(line, m.date), LineField(line, m.time), ip, LineField(line, m.method),
                        LineField(line, m.request), LineField(line, m.version), description, status.Get(code),
                        code, deep);
  }
  const SinkReply reply =
      sink_.AlertRecorded(Alert{index, lineNumber_, alerts_.Cells(index), alerts_.StatusCode(index), deep});
  RegisterSource(std::string(ip));
  return reply;
}

void ScanSession::RegisterSource(const std::string& address) {
  if (sources_.IsRegistered(address)) return;
  if (background_) {
    auto early = earlyNames_.find(address);
    const bool answered = early != earlyNames_.end();
    const long position = sources_.RegisterPending(address, answered ? early->second : std::string());
    sink_.SourceAdded(static_cast<size_t>(position), sources_.Entry(static_cast<size_t>(position)));
    if (!answered) background_->Submit(address);
    return;
  }
  sink_.PhaseChanged(ScanPhase::kResolving);
  long position = sources_.Register(address, lookups_ ? *lookups_ : resolver_);
  if (position >= 0)
    sink_.SourceAdded(static_cast<size_t>(position), sources_.Entry(static_cast<size_t>(position)));
  sink_.PhaseChanged(ScanPhase::kChecking);
}

void ScanSession::ApplyHostNames(size_t most) {
  if (!background_) return;
  if (nextAnswer_ == answers_.size()) {
    answers_ = background_->Collect();
    nextAnswer_ = 0;
  }
  const size_t end = std::min(answers_.size(), nextAnswer_ + most);
  for (; nextAnswer_ < end; ++nextAnswer_) {
    HostAnswer& answer = answers_[nextAnswer_];
    if (!sources_.IsRegistered(answer.address)) {
      earlyNames_.emplace(std::move(answer.address), std::move(answer.name));
    } else if (auto move = sources_.SetHostName(answer.address, answer.name)) {
      sink_.SourceUpdated(move->from, move->to, sources_.Entry(move->to));
    }
  }
}

}  // namespace tervane
