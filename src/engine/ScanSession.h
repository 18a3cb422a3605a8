// The scan run behind Start and Stop, with the process-wide state it works
// on. Front ends (the desktop program, the command-line scanner, tests)
// implement ScanHost to show what the scan reports and to let their own
// events run while it works.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/AlertList.h"
#include "engine/FieldMap.h"
#include "engine/LogReader.h"
#include "engine/SourceRegistry.h"
#include "engine/Text.h"

namespace tervane {

// Everything the scan reports goes through here. Every method has a no-op
// default so that a host implements only what it shows.
class ScanHost {
 public:
  virtual ~ScanHost() = default;

  // Lets pending window messages run once. Stop (ScanSession::Button2Click),
  // sorting and repainting may run inside; Start must not start a second scan.
  virtual void ProcessMessages() {}
  // Called every few milliseconds while the scan waits for the next lines
  // (a slow disk, a pipe): a host that runs ProcessMessages only now and then
  // should let messages run here each time.
  virtual void ProcessMessagesWhileWaiting() { ProcessMessages(); }
  // Status bar: panel 0 holds the alert counter, panel 1 the scan's state.
  virtual void SetStatusText(int /*panel*/, const std::string& /*text*/) {}
  // The progress bar's maximum and position. The Line label then reads
  // LineLabelText(position, maximum); a host may render it when it repaints.
  virtual void SetProgressMaximum(int64_t /*maximum*/) {}
  virtual void SetProgressPosition(int64_t /*position*/) {}
  virtual void ClearLineLabel() {}
  // Switches the controls between the scanning state (Start, the Log menu, the
  // tool buttons, the check box, the format label and choice disabled; Stop
  // enabled) and the idle state (the reverse).
  virtual void SetScanControls(bool /*scanning*/) {}
  // A modal message box with an OK button.
  virtual void ShowMessage(const std::string& /*text*/) {}
  // Shows the sources window and hides the credits window.
  virtual void ShowSourcesWindow() {}
  // The format choice's text was set (the scan fell back to the default).
  virtual void FormatNameChanged(const std::string& /*name*/) {}
  // The report was emptied / an alert was appended (AlertList index).
  virtual void ReportCleared() {}
  virtual void AlertRecorded(size_t /*index*/) {}
  // The sources list was emptied / got an entry at a sorted position; the
  // count label's text.
  virtual void SourcesCleared() {}
  virtual void SourceAdded(size_t /*position*/) {}
  virtual void SetSourcesLabel(const std::string& /*text*/) {}
};

// "Line " position " of " maximum.
std::string LineLabelText(int64_t position, int64_t maximum);

// Where a scan takes its signature sets from (the shipped containers, or a
// test's own lists).
class SignatureStore {
 public:
  virtual ~SignatureStore() = default;
  // Appends the pattern lines, ending with the two built-in lines.
  virtual void LoadPatterns(LineList& loadBuffer, LineList& patternSignatures) = 0;
  // Appends the known-path index lines (hex "=1").
  virtual void LoadKnownPaths(LineList& loadBuffer, LineList& knownPaths) = 0;
  // Replaces the lines by the status texts (code=text).
  virtual void ReadStatusTexts(LineList& statusTexts) = 0;
  // Replaces the lines by the expression rules of the deep checks (none
  // unless the store has them).
  virtual void LoadExpressionRules(LineList& rules) { rules.Clear(); }
};

// The process-wide state the scan, the profiles and the windows share.
struct SharedState {
  LineList DefaultDocuments;   // lines of "Defdoc.cfg"
  AlertList ResultLines;       // one alert per line of the results file
  LineList ProfileLines;       // the last loaded profile
  LineList LoadBuffer;         // scratch of the signature loaders
  LineList KnownPaths;         // hex=1 index of known paths
  LineList PatternSignatures;  // "pattern description" lines
  LineList StatusTexts;        // code=text lines
  SourceRegistry Sources;      // the sources list and SeenSources
  FieldMap fieldMap;           // positions of the current format
  std::string ProgDir;         // the program folder, ending in "/"
  std::string logfmt = kCommonLogFormat;  // the current format's name
  bool CancelRequested = false;
};

class ScanSession {
 public:
  ScanSession(ScanHost& host, SignatureStore& store, Resolver& resolver);

  SharedState state;

  // Start: scans the log at logPath (usevdb: with the known-path set).
  // Returns at the end of the scan, completed or cancelled; a click while a
  // scan runs (inside ProcessMessages) does nothing. Throws Error for the
  // log's I/O errors, a missing "Defdoc.cfg", a malformed container.
  void Button1Click(const std::string& logPath, bool usevdb);
  // Stop: restores the idle controls and asks the running scan to end.
  void Button2Click();
  // The hidden loader buttons.
  void LoadHSClick();
  void LoadDBClick();

  bool Scanning() const { return scanning_; }
  // The number of the line being checked (1 for the first line read),
  // counting on past the progress maximum; valid during a scan.
  int64_t LineNumber() const { return lineNumber_; }
  // Threads that check lines ahead of the line loop (0: one per core). The
  // alerts and every host call stay in line order whatever the number.
  void SetThreads(unsigned threads) { threads_ = threads; }
  // Whether the deep checks run after the line checks (on by default); off,
  // a scan records exactly what the line checks alone record.
  void SetDeepChecks(bool on) { deep_ = on; }
  bool DeepChecksOn() const { return deep_; }

 private:
  void Scan(const std::string& logPath, bool usevdb);
  void RecordAlert(std::string_view line, std::string_view description, struct StatusLookup& status,
                   bool deep = false);
  void RegisterSource(const std::string& address);
  unsigned Threads() const;

  ScanHost& host_;
  SignatureStore& store_;
  Resolver& resolver_;
  Resolver* lookups_ = nullptr;  // during a scan: resolver_, or lookups started ahead through it
  bool scanning_ = false;
  int64_t lineNumber_ = 0;
  unsigned threads_ = 0;  // 0: as many as the machine has
  bool deep_ = true;
};

}  // namespace tervane
