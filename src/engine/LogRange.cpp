#include "engine/LogRange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/LineRules.h"
#include "engine/Text.h"

namespace tervane {

namespace {

constexpr size_t kLookChunk = 1 << 16;

size_t ReadAt(int fd, char* buffer, size_t size, int64_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw Error(std::strerror(errno));
  }
}

// True when a line may start at offset: only blanks that end no line lie
// between it and the last line end (or Ctrl-Z, or the start of the file).
// False when those blanks follow a line's text, so offset is inside a line.
bool AtLineBoundary(int fd, int64_t offset) {
  std::vector<char> buffer(4096);
  while (offset > 0) {
    const int64_t from = std::max<int64_t>(0, offset - static_cast<int64_t>(buffer.size()));
    const size_t n = ReadAt(fd, buffer.data(), static_cast<size_t>(offset - from), from);
    if (n < static_cast<size_t>(offset - from)) throw Error("the log file changed while it was read");
    for (size_t i = n; i-- > 0;) {
      if (EndsLineText(buffer[i])) return true;
      if (!IsBlank(buffer[i])) return false;
    }
    offset = from;
  }
  return true;
}

// The first offset in [from, limit) whose byte Find picks (Find works on a
// buffer like FindLineEnd and SkipBlanks), or limit; byte: that byte.
template <typename Find>
int64_t FindForward(int fd, int64_t from, int64_t limit, Find find, char& byte) {
  std::vector<char> buffer(kLookChunk);
  while (from < limit) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(limit - from, int64_t(buffer.size())));
    const size_t n = ReadAt(fd, buffer.data(), want, from);
    if (n == 0) return limit;
    const char* hit = find(buffer.data(), buffer.data() + n);
    if (hit < buffer.data() + n) {
      byte = *hit;
      return from + (hit - buffer.data());
    }
    from += static_cast<int64_t>(n);
  }
  return limit;
}

// The bytes [from, stop) of a file; notes a Ctrl-Z among them as they go by.
class RangeInput : public LogInput {
 public:
  RangeInput(int fd, int64_t from, int64_t stop, std::shared_ptr<std::atomic<bool>> endOfLog)
      : fd_(fd), at_(from), stop_(stop), endOfLog_(std::move(endOfLog)) {
    posix_fadvise(fd_, from, stop - from, POSIX_FADV_SEQUENTIAL);
  }
  ~RangeInput() override { ::close(fd_); }
  size_t Read(char* buffer, size_t size) override {
    size = static_cast<size_t>(std::min<int64_t>(stop_ - at_, static_cast<int64_t>(size)));
    if (size == 0) return 0;
    const size_t n = ReadAt(fd_, buffer, size, at_);
    at_ += static_cast<int64_t>(n);
    if (endOfLog_ && std::memchr(buffer, kEndOfLog, n)) endOfLog_->store(true);
    return n;
  }

 private:
  int fd_;
  int64_t at_, stop_;
  std::shared_ptr<std::atomic<bool>> endOfLog_;
};

}  // namespace

RangeLines LocateRangeLines(int fd, int64_t size, LogRange range) {
  const int64_t end = range.end < 0 ? size : std::min(range.end, size);
  const int64_t begin = std::clamp<int64_t>(range.begin, 0, std::max<int64_t>(end, 0));
  RangeLines lines{begin, begin, false};
  if (begin >= end) return lines;
  char byte = 0;
  const auto lineEnd = [](const char* p, const char* e) { return FindLineEnd<true>(p, e); };
  int64_t p = begin;
  if (!AtLineBoundary(fd, begin)) {
    // The line under way started in an earlier range: its end (or a Ctrl-Z) comes first.
    p = FindForward(fd, begin, end, lineEnd, byte);
    if (p == end) return lines;
    if (byte == kEndOfLog) {
      lines.endOfLog = true;
      return lines;
    }
    ++p;
  }
  p = FindForward(
      fd, p, end, [](const char* q, const char* e) { return SkipBlanks(q, e); }, byte);
  if (p == end) return lines;
  if (byte == kEndOfLog) {
    lines.endOfLog = true;
    return lines;
  }
  lines.first = p;
  if (end >= size || AtLineBoundary(fd, end)) {
    lines.stop = end;  // blanks at the end of the range are no line
  } else {
    lines.stop = FindForward(fd, end, size, lineEnd, byte);
    lines.endOfLog = lines.stop < size && byte == kEndOfLog;
  }
  return lines;
}

std::unique_ptr<LogInput> OpenLogRange(const std::string& path, LogRange range,
                                       std::shared_ptr<std::atomic<bool>> endOfLog) {
  const std::string_view gz = ".gz";
  if (path == "-" || (path.size() >= gz.size() && path.compare(path.size() - gz.size(), gz.size(), gz) == 0))
    throw Error("a byte range needs an uncompressed regular file, not " + path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) LogInput::Open(path);  // throws the run time's message for the same failure
  if (fd < 0) throw Error(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    if (S_ISDIR(info.st_mode)) LogInput::Open(path);  // "Access denied", as for any folder
    throw Error("a byte range needs an uncompressed regular file, not " + path);
  }
  RangeLines lines;
  try {
    lines = LocateRangeLines(fd, static_cast<int64_t>(info.st_size), range);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (lines.endOfLog && endOfLog) endOfLog->store(true);
  return std::make_unique<RangeInput>(fd, lines.first, lines.stop, std::move(endOfLog));
}

bool HasMoreLinesThan(LogInput& input, int64_t n) {
  std::vector<char> buffer(kLookChunk);
  int64_t lines = 0;
  bool inLine = false;
  for (;;) {
    const size_t got = input.Read(buffer.data(), buffer.size());
    if (got == 0) return false;
    const char* p = buffer.data();
    const char* e = p + got;
    while (p < e) {
      if (!inLine) {
        p = SkipBlanks(p, e);
        if (p == e) break;
        if (*p == kEndOfLog) return false;
        if (++lines > n) return true;
        inLine = true;
      }
      p = FindLineEnd<true>(p, e);
      if (p == e) break;
      if (*p == kEndOfLog) return false;
      inLine = false;
      ++p;
    }
  }
}

}  // namespace tervane
