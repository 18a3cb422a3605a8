// The piece file: what one tervane-scan run over a piece of a log (a byte
// range of a plain file, or a whole log) found, in a form that a later
// `tervane-scan --merge` run puts together with the other pieces into the
// outputs of one scan, without reading the log again.
//
// A text file of LF-ended lines; every text from the log is written as
// upper-case hex (HexEncode), since log bytes may be anything but CR and LF:
//
//   tervane-piece 2
//   log HEX                   the log's path as the scan was given it
//   range BEGIN END           the byte range (END -1: to the end), or "range whole"
//   outcome completed         or "canceled", "format-error"
//   fell-back 0               1: the sample did not fit the chosen format
//   lines N                   lines read (the range's lines)
//   alert LINE HEX HEX HEX HEX HEX HEX STAGE
//                             per alert: its line, counted from the piece's
//                             first line, the five report cells, the line's
//                             status field, and "line" or "deep" (the checks
//                             that found it)
//   source HEX                per distinct address, in order of first appearance
//   end
//
// The file is written under a temporary name and renamed when complete, and
// the reader insists on the closing "end", so a piece cut short is never
// taken for a finished one. A file of version 1 (alert lines without the
// status field and the stage) still reads: its alerts count as found by
// the line checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/AlertList.h"
#include "engine/ScanSession.h"

namespace tervane::cli {

struct PieceAlert {
  int64_t line = 0;
  std::string cells[5];  // "Date / Time", "Intruder IP", "Request", "Attack Description", "Status"
  std::string statusCode;
  bool deep = false;
};

struct Piece {
  enum class Outcome { kCompleted, kCanceled, kFormatError };

  std::string log;
  bool whole = true;  // the whole log, not a range
  LogRange range;
  Outcome outcome = Outcome::kCompleted;
  bool fellBack = false;
  int64_t lines = 0;
  std::vector<PieceAlert> alerts;
  std::vector<std::string> sources;

  AlertCells Cells(size_t index) const;
};

// The piece file's bytes, and back. PieceFromBytes throws Error naming what
// is wrong ("not a piece file", "cut short", ...); name goes in the message.
std::string PieceToBytes(const Piece& piece);
Piece PieceFromBytes(std::string_view bytes, const std::string& name);

// Writes the piece file at path: under a temporary name beside it, renamed
// when complete. Throws CannotCreateFile, StreamWriteError.
void WritePieceFile(const std::string& path, const Piece& piece);
// Reads a piece file. Throws CannotOpenFile, StreamReadError, and
// PieceFromBytes's errors.
Piece ReadPieceFile(const std::string& path);

// Appends an alert made of report cells to alerts, as the scan that found it
// did; returns its index.
size_t AddAlertCells(AlertList& alerts, const AlertCells& cells, std::string_view statusCode = {},
                     bool deep = false);

// A sink between a scan and the front end's own sink: passes every event
// on but the alerts (they go to the piece file instead), and keeps what a
// piece file needs that the session does not keep (the alerts' line
// numbers, a format fallback).
class PieceRecorder : public ScanSink {
 public:
  explicit PieceRecorder(ScanSink& inner) : inner_(inner) {}

  // The piece of the scan that ended with outcome in session.
  Piece Take(const ScanRequest& request, const ScanSession& session, ScanOutcome outcome) const;

  SinkReply Pump() override { return inner_.Pump(); }
  SinkReply PumpWhileWaiting() override { return inner_.PumpWhileWaiting(); }
  void PhaseChanged(ScanPhase phase) override { inner_.PhaseChanged(phase); }
  void Progress(int64_t position, int64_t maximum) override { inner_.Progress(position, maximum); }
  void AlertsCleared() override {
    lines_.clear();
    inner_.AlertsCleared();
  }
  SinkReply AlertRecorded(const Alert& alert) override {
    lines_.push_back(alert.lineNumber);
    return SinkReply::kContinue;
  }
  void SourcesCleared() override { inner_.SourcesCleared(); }
  void SourceAdded(size_t position, const std::string& entry) override {
    inner_.SourceAdded(position, entry);
  }
  void FormatFellBack(const std::string& name) override {
    fellBack_ = true;
    inner_.FormatFellBack(name);
  }
  void FormatError(const std::string& message) override { inner_.FormatError(message); }

 private:
  ScanSink& inner_;
  std::vector<int64_t> lines_;
  bool fellBack_ = false;
};

}  // namespace tervane::cli
