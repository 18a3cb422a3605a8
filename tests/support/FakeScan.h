// Test doubles for scans: a host that records what it is told, a signature
// store over plain lists, and a resolver with a fixed table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ScanSession.h"

namespace tervane::test {

class RecordingHost : public ScanHost {
 public:
  std::vector<std::string> status[2];
  std::vector<std::string> messages;
  int64_t position = -1, maximum = -2;
  int pumps = 0;
  bool scanning = false, sourcesShown = false, lineLabelCleared = false;
  std::string sourcesLabel, formatName;
  std::function<void(int)> onPump;  // called with the pump's number, from 1

  void ProcessMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
  }
  void SetStatusText(int panel, const std::string& text) override { status[panel].push_back(text); }
  void SetProgressMaximum(int64_t m) override { maximum = m; }
  void SetProgressPosition(int64_t p) override { position = p; }
  void ClearLineLabel() override { lineLabelCleared = true; }
  void SetScanControls(bool s) override { scanning = s; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowSourcesWindow() override { sourcesShown = true; }
  void FormatNameChanged(const std::string& name) override { formatName = name; }
  void SetSourcesLabel(const std::string& text) override { sourcesLabel = text; }
};

class ListStore : public SignatureStore {
 public:
  LineList patterns, knownPaths, statusTexts;
  int knownLoads = 0;
  void LoadPatterns(LineList&, LineList& out) override {
    out.AddAll(patterns);
    out.Add("< Cross_Site_Scripting_Attack");
    out.Add("> Cross_Site_Scripting_Attack");
  }
  void LoadKnownPaths(LineList&, LineList& out) override {
    ++knownLoads;
    out.AddAll(knownPaths);
  }
  void ReadStatusTexts(LineList& out) override { out = statusTexts; }
};

class TableResolver : public Resolver {
 public:
  std::map<std::string, std::string> names;
  std::string ResolveHostName(const std::string& address) override {
    auto it = names.find(address);
    return it == names.end() ? "" : it->second;
  }
};

}  // namespace tervane::test
