// Test doubles for scans: a sink that records what it is told, a signature
// store over plain lists, and a resolver with a fixed table.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ScanSession.h"

namespace tervane::test {

class RecordingSink : public ScanSink {
 public:
  std::vector<ScanPhase> phases;
  std::vector<std::string> status;   // the phases' texts, as a window shows them
  std::vector<std::string> alerts;   // result lines, in the order recorded
  std::vector<int64_t> alertLines;   // their line numbers
  std::vector<std::string> sources;  // the sources list as the sink rebuilds it
  std::vector<std::string> formatErrors;
  std::string fellBackTo;
  std::vector<std::string> detected;                        // FormatDetected names
  std::vector<std::pair<int64_t, std::string>> unreadable;  // LinesUnreadable calls
  int64_t position = -1, maximum = -2;
  int alertsCleared = 0;
  // Pumps between lines (not those while waiting for input, whose number
  // depends on timing): 1 before the signature sets are built, then k + 1
  // right before line k is read.
  int pumps = 0;
  // Called with the pump's number; returning true asks the scan to stop.
  std::function<bool(int)> onPump;
  std::function<void(ScanPhase)> onPhase;

  SinkReply Pump() override {
    ++pumps;
    return onPump && onPump(pumps) ? SinkReply::kStop : SinkReply::kContinue;
  }
  SinkReply PumpWhileWaiting() override { return SinkReply::kContinue; }
  void PhaseChanged(ScanPhase phase) override {
    phases.push_back(phase);
    if (!PhaseText(phase).empty()) status.emplace_back(PhaseText(phase));
    if (onPhase) onPhase(phase);
  }
  void Progress(int64_t p, int64_t m) override {
    position = p;
    maximum = m;
  }
  void AlertsCleared() override {
    ++alertsCleared;
    alerts.clear();
    alertLines.clear();
  }
  SinkReply AlertRecorded(const Alert& alert) override {
    alerts.push_back(ResultLine(alert.cells));
    alertLines.push_back(alert.lineNumber);
    return SinkReply::kContinue;
  }
  void FormatDetected(const std::string& name) override { detected.push_back(name); }
  void LinesUnreadable(int64_t count, const std::string& name) override {
    unreadable.emplace_back(count, name);
  }
  void SourcesCleared() override { sources.clear(); }
  void SourceAdded(size_t position, const std::string& entry) override {
    sources.insert(sources.begin() + static_cast<std::ptrdiff_t>(position), entry);
  }
  void SourceUpdated(size_t from, size_t to, const std::string& entry) override {
    sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(from));
    sources.insert(sources.begin() + static_cast<std::ptrdiff_t>(to), entry);
  }
  void FormatFellBack(const std::string& name) override { fellBackTo = name; }
  void FormatError(const std::string& message) override { formatErrors.push_back(message); }
};

// Signature sets given by the test: "pattern description" lines (followed by
// the two built-in lines unless builtInLines is false), plain known paths
// and code=text status lines.
class ListStore : public SignatureStore {
 public:
  std::vector<std::string> patterns, knownPaths, statusTexts;
  bool builtInLines = true;
  int knownLoads = 0;

  void LoadPatterns(LineList& out) override {
    for (const std::string& line : patterns) out.Add(line);
    if (!builtInLines) return;
    out.Add("< Cross_Site_Scripting_Attack");
    out.Add("> Cross_Site_Scripting_Attack");
  }
  void LoadKnownPaths(PathSet& out) override {
    ++knownLoads;
    for (const std::string& path : knownPaths) out.Insert(path);
  }
  void ReadStatusTexts(LineList& out) override { out = LineList(statusTexts); }
};

// Host names from a table (no name for other addresses); records what was
// asked; optionally slow, to make a scan last. Safe from several threads.
class TableResolver : public Resolver {
 public:
  std::map<std::string, std::string> names;
  std::vector<std::string> asked;  // read it when no lookup is under way
  int delayMicroseconds = 0;

  std::string ResolveHostName(const std::string& address) override {
    {
      std::lock_guard lock(mutex_);
      asked.push_back(address);
    }
    if (delayMicroseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    auto it = names.find(address);
    return it == names.end() ? "" : it->second;
  }

 private:
  std::mutex mutex_;
};

}  // namespace tervane::test
