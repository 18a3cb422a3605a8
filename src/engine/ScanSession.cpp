#include "engine/ScanSession.h"

#include <unordered_map>

#include "engine/FieldToolkit.h"
#include "engine/CheckedLines.h"
#include "engine/LineChecks.h"
#include "engine/PrefetchResolver.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace tervane {

namespace {

constexpr const char* kFormatError = "Error: Incorrect Log File Format.";

// An ip field the format check accepts: a dotted IPv4 address by the
// toolkit's rules, or an IPv6 address (servers log IPv6 clients as such).
bool IsMalformedClient(std::string_view field) { return IsMalformedAddress(field) && !IsIpv6Address(field); }

// Restores the "no scan running" mark on every way out of Start.
struct ScanningFlag {
  bool& flag;
  explicit ScanningFlag(bool& f) : flag(f) { flag = true; }
  ~ScanningFlag() { flag = false; }
};

// The start of standard input, kept in memory so that the sample and the
// line loop both see it (there is no count pass to read it twice).
struct InputStart {
  std::string bytes;
  bool sixLines = false;  // it holds more than five lines
};

// Reads until six lines are known to exist and six physical lines are
// complete, or the input ends. Counting as it goes keeps this linear, and a
// start of mostly blank lines stops being kept after 1 MiB (then only the
// lines seen so far decide whether the format is checked).
InputStart ReadStart(LogInput& input) {
  constexpr size_t kKeepAtMost = 1 << 20;
  InputStart start;
  char chunk[1 << 16];
  int lines = 0, physical = 0;
  bool inLine = false, afterCr = false;
  for (;;) {
    size_t n = input.Read(chunk, sizeof chunk);
    if (n == 0) break;
    start.bytes.append(chunk, n);
    for (size_t i = 0; i < n; ++i) {
      const char c = chunk[i];
      if (c == 26) {  // Ctrl-Z: nothing after it counts
        start.sixLines = lines >= 6;
        return start;
      }
      const bool end = c == '\n' || c == '\r';
      if (end && !(c == '\n' && afterCr)) ++physical;
      afterCr = c == '\r';
      if (end) {
        inLine = false;
      } else if (!inLine && static_cast<unsigned char>(c) > 32) {
        inLine = true;
        ++lines;
      }
    }
    if (physical >= 6 && (lines >= 6 || start.bytes.size() >= kKeepAtMost)) break;
  }
  start.sixLines = lines >= 6;
  return start;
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

std::string LineLabelText(int64_t position, int64_t maximum) {
  std::string text = "Line " + std::to_string(position);
  if (maximum >= 0) text += " of " + std::to_string(maximum);
  return text;
}

ScanSession::ScanSession(ScanHost& host, SignatureStore& store, Resolver& resolver)
    : host_(host), store_(store), resolver_(resolver) {}

unsigned ScanSession::Threads() const {
  return threads_ ? threads_ : std::max(1u, std::thread::hardware_concurrency());
}

void ScanSession::LoadHSClick() { store_.LoadPatterns(state.LoadBuffer, state.PatternSignatures); }

void ScanSession::LoadDBClick() { store_.LoadKnownPaths(state.LoadBuffer, state.KnownPaths); }

void ScanSession::Button2Click() {
  state.CancelRequested = true;
  host_.SetScanControls(false);
  if (state.Sources.Count() > 0) host_.ShowSourcesWindow();
}

void ScanSession::Button1Click(const std::string& logPath, bool usevdb) {
  if (scanning_) return;  // a click handled inside the running scan's message pumping
  ScanningFlag running(scanning_);
  Scan(logPath, usevdb);
}

void ScanSession::Scan(const std::string& logPath, bool usevdb) {
  host_.SetProgressPosition(0);
  host_.SetStatusText(0, "Attemped Attacks: 0");
  host_.SetStatusText(1, "Compiling database...");
  state.Sources.Clear();
  host_.SourcesCleared();
  host_.ProcessMessages();
  state.PatternSignatures.Clear();
  host_.SetSourcesLabel(state.Sources.CountLabel());
  LoadHSClick();
  state.KnownPaths.Clear();
  if (usevdb) LoadDBClick();
  host_.ClearLineLabel();
  state.ResultLines.Clear();
  host_.ReportCleared();
  state.CancelRequested = false;
  host_.SetScanControls(true);

  host_.SetStatusText(1, "Initializing... (Please wait... This can take some minutes)");
  const bool fromStdin = logPath == "-";
  std::unique_ptr<LogInput> loopInput;
  int64_t lineTotal = 0;
  LineList sampleLines;
  if (fromStdin) {
    // One pass only: the start is kept in memory for the sample.
    auto input = LogInput::Open(logPath);
    InputStart start = ReadStart(*input);
    if (start.sixLines) {
      LogReader sample(LogInput::FromMemory(start.bytes), 1 << 16);
      for (int i = 0; i < 6; ++i) sampleLines.Add(sample.ReadPhysicalLine());
    }
    loopInput = LogInput::FromMemory(std::move(start.bytes), std::move(input));
  } else {
    lineTotal = CountLinesInFile(logPath, Threads());
    if (lineTotal > 5) {
      LogReader sample(LogInput::Open(logPath), 1 << 16);
      for (int i = 0; i < 6; ++i) sampleLines.Add(sample.ReadPhysicalLine());
    }
    loopInput = LogInput::Open(logPath);
  }

  if (sampleLines.Count() == 6) {
    const std::string& sixth = sampleLines[5];
    if (IsMalformedClient(LineField(sixth, state.fieldMap.ip))) {
      state.fieldMap = FieldMap::CommonLogFormat();
      state.logfmt = kCommonLogFormat;
      host_.FormatNameChanged(kCommonLogFormat);
    }
    if (state.logfmt == kCommonLogFormat && IsMalformedClient(LineField(sixth, state.fieldMap.ip))) {
      host_.ShowMessage(kFormatError);
      Button2Click();
    }
  }

  LineList workingPatterns;
  state.DefaultDocuments.LoadFromFile(state.ProgDir + "Defdoc.cfg");
  store_.ReadStatusTexts(state.StatusTexts);
  workingPatterns.AddAll(state.PatternSignatures);
  const size_t patternCount = workingPatterns.Count();
  LineChecker checker(state.DefaultDocuments, state.KnownPaths, workingPatterns, patternCount);
  std::optional<DeepChecks> deep;
  if (deep_) {
    LineList ruleLines;
    store_.LoadExpressionRules(ruleLines);
    deep.emplace(state.KnownPaths, workingPatterns, patternCount, ExpressionRules(ParseExpressionRules(ruleLines), ExpressionCacheDir()));
    checker.SetDeepChecks(&*deep);
  }
  StatusLookup status{state.StatusTexts, {}};
  const FieldMap map = state.fieldMap;

  host_.SetStatusText(1, "Analyzing log...");
  const int64_t maximum = fromStdin ? -1 : lineTotal;
  host_.SetProgressMaximum(maximum);

  // Reverse lookups of a block's new addresses start when the block comes in.
  std::optional<PrefetchResolver> prefetch;
  if (resolver_.LooksUp()) prefetch.emplace(resolver_);
  lookups_ = prefetch ? &*prefetch : &resolver_;
  struct Forget {
    Resolver*& lookups;
    ~Forget() { lookups = nullptr; }
  } forget{lookups_};
  CheckedLines lines(std::move(loopInput), checker, map, Threads());
  auto whileWaiting = [this] {
    host_.ProcessMessagesWhileWaiting();
    return state.CancelRequested;
  };
  auto finishCancelled = [this] {
    host_.SetStatusText(1, "Canceled.");
    host_.ProcessMessages();
  };
  int64_t position = 0;
  lineNumber_ = 0;
  while (const CheckedBlock* block = lines.Next(whileWaiting)) {
    if (prefetch)
      for (const CheckedBlock::Alert& a : block->alerts) {
        std::string_view ip = LineField(a.text, map.ip);
        if (!state.Sources.IsRegistered(ip)) prefetch->Prefetch(std::string(ip));
      }
    auto alert = block->alerts.begin();
    for (uint32_t i = 0; i < block->lineCount; ++i) {
      host_.ProcessMessages();
      ++lineNumber_;
      if (maximum < 0 || position < maximum) ++position;
      host_.SetProgressPosition(position);
      if (state.CancelRequested) return finishCancelled();
      if (alert != block->alerts.end() && alert->line == i) {
        RecordAlert(alert->text, checker.Description(alert->verdict), status, alert->verdict.kind == Verdict::kDeep);
        ++alert;
      }
    }
  }
  if (lines.Abandoned()) return finishCancelled();

  host_.SetScanControls(false);
  host_.SetStatusText(1, "Completed.");
  if (state.Sources.Count() > 0) host_.ShowSourcesWindow();
}

void ScanSession::RecordAlert(std::string_view line, std::string_view description, StatusLookup& status,
                              bool deep) {
  const FieldMap& m = state.fieldMap;
  std::string_view ip = LineField(line, m.ip);
  size_t index = state.ResultLines.Add(LineField(line, m.date), LineField(line, m.time), ip, LineField(line, m.method),
                                       LineField(line, m.request), LineField(line, m.version), description,
                                       status.Get(LineField(line, m.status)), deep);
  host_.AlertRecorded(index);
  RegisterSource(std::string(ip));
  host_.SetStatusText(0, "Attemped Attacks: " + std::to_string(state.ResultLines.Count()));
}

void ScanSession::RegisterSource(const std::string& address) {
  if (state.Sources.IsRegistered(address)) return;
  host_.SetStatusText(1, "Checking IP address...");
  long position = state.Sources.Register(address, lookups_ ? *lookups_ : resolver_);
  if (position >= 0) host_.SourceAdded(static_cast<size_t>(position));
  host_.SetStatusText(1, "Analyzing log...");
  host_.SetSourcesLabel(state.Sources.CountLabel());
}

}  // namespace tervane
