// The lines of a log, checked ahead on worker threads and handed back in
// order: the scan's line loop takes them block by block, so what it records
// (and when) is exactly what a one-line-at-a-time loop would record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/FieldMap.h"
#include "engine/LineChecks.h"
#include "engine/LogFormat.h"
#include "engine/LogReader.h"

namespace tervane {

// One stretch of the log: how many lines it holds and which of them fire.
struct CheckedBlock {
  // The fields of an alert's line as a format reader took them (positions
  // formats leave them out: the line's fields are taken again from text).
  struct Fields {
    std::string date, time, client, method, request, version, status;
  };
  struct Alert {
    uint32_t line;  // index of the line in the block, from 0
    std::string_view text;
    Verdict verdict;
    std::shared_ptr<const Fields> fields;
  };
  uint32_t lineCount = 0;
  uint32_t unreadable = 0;    // lines the format reader could not read (not checked)
  std::vector<Alert> alerts;  // in line order
};

// Splits bytes into lines by the line rules and checks each; results go
// into block.
void CheckBlock(std::string_view bytes, const LineChecker& checker, const FieldMap& map, CheckedBlock& block);
// The same with a format reader for formats beyond positions. fieldsAtStart
// is the "#Fields:" line in force where the bytes start (W3C), or empty.
// Directive lines count as lines but are not checked.
void CheckBlock(std::string_view bytes, const LineChecker& checker, const LogFormat& format,
                std::string_view fieldsAtStart, CheckedBlock& block);

class CheckedLines {
 public:
  // Reads input to its end on a thread of its own, in
  // blocks of about blockSize bytes cut after a line end, and checks them on
  // `threads` worker threads (at least one).
  CheckedLines(std::unique_ptr<LogInput> input, const LineChecker& checker, const FieldMap& map,
               unsigned threads, size_t blockSize = 512 << 10);
  // Lines read with a format reader (any kind but positions goes through
  // LogFormat::Read); format must outlive the object.
  CheckedLines(std::unique_ptr<LogInput> input, const LineChecker& checker, const LogFormat& format,
               unsigned threads, size_t blockSize = 512 << 10);
  ~CheckedLines();
  CheckedLines(const CheckedLines&) = delete;
  CheckedLines& operator=(const CheckedLines&) = delete;

  // The next block, in log order; nullptr at the end. It stays valid until
  // the next call. Throws the input's read errors after the lines read
  // before them. While the block is not ready, whileWaiting (if given) is
  // called every few milliseconds; when it returns true, Next() gives up and
  // returns nullptr with Abandoned() true.
  const CheckedBlock* Next(const std::function<bool()>& whileWaiting = nullptr);
  bool Abandoned() const { return abandoned_; }

 private:
  struct Pipeline;
  std::shared_ptr<Pipeline> pipeline_;
  bool abandoned_ = false;
};

}  // namespace tervane
