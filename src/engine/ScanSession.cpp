#include "engine/ScanSession.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/CheckedLines.h"
#include "engine/ClientField.h"
#include "engine/FieldToolkit.h"
#include "engine/LineChecks.h"
#include "engine/PrefetchResolver.h"

namespace tervane {

namespace {

constexpr const char* kFormatError = "Error: Incorrect Log File Format.";

// An ip field the format check accepts: a dotted IPv4 address by the
// toolkit's rules, an IPv6 address (servers log IPv6 clients as such) or a
// host name (servers with name lookups on log those).
bool IsMalformedClient(std::string_view field) { return !IsWellFormedClient(field); }

// W3C logs open with directive lines ("#Software:", "#Fields:" ...), and a
// server writes a fresh block of them whenever it restarts.
bool IsDirective(std::string_view line) { return !line.empty() && line[0] == '#'; }

// The start of the log for the format check and detection: physical lines
// up to the detectLines-th that is no directive; the first six of those are
// the check's sample.
struct Sample {
  std::vector<std::string> lines;  // directives included, in log order
  LineList checkLines;             // the first six lines that are no directive
};

Sample ReadSample(LogReader& reader, size_t wanted) {
  Sample sample;
  size_t taken = 0;
  while (taken < wanted) {
    std::string line = reader.ReadPhysicalLine();
    if (!IsDirective(line)) {
      if (sample.checkLines.Count() < 6) sample.checkLines.Add(line);
      ++taken;
    }
    sample.lines.push_back(std::move(line));
  }
  return sample;
}

// The client field of the sixth checked line, read by format (the
// directives before it applied), or by the positions of map.
std::string ClientOfSixth(const Sample& sample, const LogFormat* format, const FieldMap& map) {
  if (!format) return std::string(LineField(sample.checkLines[5], map.ip));
  ReadContext context(*format);
  LineFields fields;
  int seen = 0;
  for (const std::string& line : sample.lines) {
    const LineKind kind = format->Read(line, fields, context);  // directives put their layout in force
    if (IsDirective(line) || ++seen < 6) continue;
    return kind == LineKind::kRequest ? std::string(fields.client) : std::string();
  }
  return {};
}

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
  bool sixLines = false;
  std::string startBytes;  // standard input: its start, read once
  if (fromStdin) {
    // One pass only: the start is kept in memory for the sample.
    auto input = LogInput::Open(logPath);
    InputStart start = ReadStart(*input);
    sixLines = start.sixLines;
    startBytes = start.bytes;
    loopInput = LogInput::FromMemory(std::move(start.bytes), std::move(input));
  } else {
    lineTotal = CountLinesInFile(logPath, Threads());
    sixLines = lineTotal > 5;
    loopInput = nullptr;
  }
  // Detection reads a longer sample than the check, and also a short log.
  const bool detecting = static_cast<bool>(state.detect);
  Sample sample;
  if (sixLines || (detecting && (fromStdin ? !startBytes.empty() : lineTotal > 0))) {
    LogReader reader(fromStdin ? LogInput::FromMemory(std::move(startBytes)) : LogInput::Open(logPath),
                     1 << 16);
    sample = ReadSample(reader, detecting ? 20 : 6);
  }
  if (!fromStdin) loopInput = LogInput::Open(logPath);

  if (detecting) {
    std::string name;
    std::shared_ptr<const LogFormat> format;
    FieldMap positions = FieldMap::CommonLogFormat();
    if (state.detect(sample.lines, name, format, positions)) {
      state.logfmt = name;
      state.format = format && format->kind() != LogFormat::Kind::kPositions ? format : nullptr;
      state.fieldMap = positions;
      host_.FormatNote("Log format detected: " + name);
    } else {
      state.logfmt = kCommonLogFormat;
      state.format = nullptr;
      state.fieldMap = FieldMap::CommonLogFormat();
      host_.FormatNote("Log format not detected: scanning as Common Log Format");
    }
    host_.FormatNameChanged(state.logfmt);
  }

  if (sixLines) {
    if (IsMalformedClient(ClientOfSixth(sample, state.format.get(), state.fieldMap))) {
      if (state.logfmt != kCommonLogFormat || state.format)
        host_.FormatNote("The log does not fit \"" + state.logfmt + "\": scanning as Common Log Format");
      state.fieldMap = FieldMap::CommonLogFormat();
      state.format = nullptr;
      state.logfmt = kCommonLogFormat;
      host_.FormatNameChanged(kCommonLogFormat);
    }
    if (state.logfmt == kCommonLogFormat &&
        IsMalformedClient(ClientOfSixth(sample, state.format.get(), state.fieldMap))) {
      host_.ShowMessage(kFormatError);
      Button2Click();
    }
  }

  LineList workingPatterns;
  state.DefaultDocuments.LoadFromFile(state.ProgDir + "Defdoc.cfg");
  store_.ReadStatusTexts(state.StatusTexts);
  workingPatterns.AddAll(state.PatternSignatures);
  const size_t patternCount = workingPatterns.Count();
  const LineChecker checker(state.DefaultDocuments, state.KnownPaths, workingPatterns, patternCount);
  StatusLookup status{state.StatusTexts, {}};
  const FieldMap map = state.fieldMap;
  const std::shared_ptr<const LogFormat> format = state.format;
  const std::string formatName = state.logfmt;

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
  CheckedLines lines = format ? CheckedLines(std::move(loopInput), checker, *format, Threads())
                              : CheckedLines(std::move(loopInput), checker, map, Threads());
  int64_t unreadable = 0;
  auto noteUnreadable = [&] {
    if (unreadable > 0)
      host_.FormatNote(std::to_string(unreadable) + (unreadable == 1 ? " line" : " lines") +
                       " could not be read as \"" + formatName + "\" and " +
                       (unreadable == 1 ? "was" : "were") + " not checked");
  };
  auto whileWaiting = [this] {
    host_.ProcessMessagesWhileWaiting();
    return state.CancelRequested;
  };
  auto finishCancelled = [&] {
    noteUnreadable();
    host_.SetStatusText(1, "Canceled.");
    host_.ProcessMessages();
  };
  int64_t position = 0;
  lineNumber_ = 0;
  while (const CheckedBlock* block = lines.Next(whileWaiting)) {
    unreadable += block->unreadable;
    if (prefetch)
      for (const CheckedBlock::Alert& a : block->alerts) {
        std::string_view ip = a.fields ? std::string_view(a.fields->client) : LineField(a.text, map.ip);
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
        RecordAlert(*alert, checker.Description(alert->verdict), status);
        ++alert;
      }
    }
  }
  if (lines.Abandoned()) return finishCancelled();

  noteUnreadable();
  host_.SetScanControls(false);
  host_.SetStatusText(1, "Completed.");
  if (state.Sources.Count() > 0) host_.ShowSourcesWindow();
}

void ScanSession::RecordAlert(const CheckedBlock::Alert& alert, std::string_view description,
                              StatusLookup& status) {
  const FieldMap& m = state.fieldMap;
  const std::string_view line = alert.text;
  std::string_view ip;
  size_t index;
  if (const CheckedBlock::Fields* f = alert.fields.get()) {
    ip = f->client;
    index = state.ResultLines.Add(f->date, f->time, ip, f->method, f->request, f->version, description,
                                  status.Get(f->status));
  } else {
    ip = LineField(line, m.ip);
    index =
        state.ResultLines.Add(LineField(line, m.date), LineField(line, m.time), ip, LineField(line, m.method),
                              LineField(line, m.request), LineField(line, m.version), description,
                              status.Get(LineField(line, m.status)));
  }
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
