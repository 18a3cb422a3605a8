// Reading a web-server log: the byte sources (plain files, gzip files,
// standard input) and the readers that split them by the line rules of
// engine/LineRules.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LineRules.h"

namespace tervane {

// A source of log bytes, read front to back.
class LogInput {
 public:
  virtual ~LogInput() = default;
  // Reads up to size bytes; 0 at the end. Throws Error on a read failure.
  virtual size_t Read(char* buffer, size_t size) = 0;
  // True for a source whose bytes come as they are written (a pipe, a
  // terminal): a reader should pass on whole lines as soon as they arrive
  // rather than wait to fill a big buffer.
  virtual bool Streaming() const { return false; }

  // Opens path: "-" is standard input; a name ending in ".gz" is
  // decompressed. Throws Error with the run time's I/O message: "File not
  // found", "Path not found", "Access denied", or the system's text.
  // With interrupt: a read that a signal interrupts while *interrupt is set
  // ends the input (so a stop request is not held up by a silent pipe).
  static std::unique_ptr<LogInput> Open(const std::string& path,
                                        const std::atomic<bool>* interrupt = nullptr);
  // Bytes already in memory, then (optionally) the rest of another input.
  static std::unique_ptr<LogInput> FromMemory(std::string bytes, std::unique_ptr<LogInput> rest = nullptr);
  // input without what the line rules skip between lines, and with every
  // line cut to its first maxLine bytes (the rest up to its end dropped):
  // the lines a scan checks, in bounded memory.
  static std::unique_ptr<LogInput> Bounded(std::unique_ptr<LogInput> input, size_t maxLine = kDefaultMaxLine);
};

// Splits an input into lines by the line rules.
class LogReader {
 public:
  explicit LogReader(std::unique_ptr<LogInput> input, size_t bufferSize = 1 << 20);

  // The next line; false at the end. The view stays valid until the next call.
  bool NextLine(std::string_view& line);

  // A plain line read, without skipping blanks: the bytes up to the next CR
  // or LF (at most maxLine of them; the rest is read past), with the line
  // end consumed (CR LF as one); past the end the empty text.
  std::string ReadPhysicalLine(size_t maxLine = kDefaultMaxLine);

 private:
  // Makes at least one unread byte available; false at the end of input.
  bool Fill();

  std::unique_ptr<LogInput> input_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;  // unread bytes: buffer_[begin_, end_)
  bool inputDone_ = false;
  bool ended_ = false;   // input done and drained
  size_t scanFrom_ = 0;  // a line's terminator search resumes here
};

// The start of an input that can be read only once (standard input): its
// bytes from the first on, read until `lines` lines exist and as many
// physical lines are complete, or the input ends, or keepAtMost bytes are
// kept (then the lines seen so far decide).
struct LogStart {
  std::string bytes;
  int64_t lines = 0;  // lines the line rules find in bytes
};
LogStart ReadLogStart(LogInput& input, int64_t lines, size_t keepAtMost = kDefaultMaxLine);

// The number of lines the line rules find in input (the count pass). Stops
// early, with the lines counted so far, once *stop (when given) is set.
int64_t CountLines(LogInput& input, const std::atomic<bool>* stop = nullptr);

// The same for the log at path (opened as LogInput::Open does), a large
// plain file counted in ranges on up to `threads` threads.
int64_t CountLinesInFile(const std::string& path, unsigned threads, const std::atomic<bool>* stop = nullptr);

}  // namespace tervane
