// Byte ranges of a plain log file, so that a log can be scanned in pieces
// (side by side, on several machines) and the pieces' lines put together
// are exactly the lines of the whole log.
//
// A range [begin, end) holds the lines that START inside it, split by the
// line rules of engine/LineRules.h: a line that starts before begin is left
// to the range before, even when it runs into this one; a line that starts
// inside runs to its end, even past end. So any cut points (a CR LF split,
// the middle of a blank run, the middle of a long line) divide the lines
// without losing or doubling one. A range needs no more of the file than
// the bytes around its two ends to find its lines.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/LogReader.h"

namespace tervane {

struct LogRange {
  int64_t begin = 0;
  int64_t end = -1;  // -1: to the end of the file
};

// Where a range's lines lie in the file.
struct RangeLines {
  int64_t first = 0;  // offset of the first line that starts in the range
  int64_t stop = 0;   // offset just past its last line's text; first == stop: no lines
};

// Finds the lines of range in the plain file open as fd (size bytes long;
// end is clamped to size). Reads only around begin and end. Throws Error
// with the system's text on a read failure.
RangeLines LocateRangeLines(int fd, int64_t size, LogRange range);

// Opens the lines of range in the plain file at path: an input of the bytes
// [first, stop) of LocateRangeLines, which the line rules split into exactly
// the range's lines. Throws Error as LogInput::Open does, and Error("a byte
// range needs an uncompressed regular file, not ...") for standard input, a
// compressed file or anything else that is not a regular file.
std::unique_ptr<LogInput> OpenLogRange(const std::string& path, LogRange range);

// True when the line rules find more than n lines in input; reads only as
// far as it takes to know (never keeping a line in memory). With stop: gives
// up, answering false, once *stop is set (the first line may be the whole
// of a long file).
bool HasMoreLinesThan(LogInput& input, int64_t n, const std::atomic<bool>* stop = nullptr);

}  // namespace tervane
