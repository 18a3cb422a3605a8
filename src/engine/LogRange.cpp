#include "engine/LogRange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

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

// True when a line may start at offset: only blanks lie between it and the
// last line end (or the start of the file). False when those blanks follow
// a line's text, so offset is inside a line.
bool AtLineBoundary(int fd, int64_t offset) {
  std::vector<char> buffer(4096);
  while (offset > 0) {
    const int64_t from = std::max<int64_t>(0, offset - static_cast<int64_t>(buffer.size()));
    const size_t n = ReadAt(fd, buffer.data(), static_cast<size_t>(offset - from), from);
    if (n < static_cast<size_t>(offset - from)) throw Error("the log file changed while it was read");
    for (size_t i = n; i-- > 0;) {
      if (IsLineEnd(buffer[i])) return true;
      if (!IsBlank(buffer[i])) return false;
    }
    offset = from;
  }
  return true;
}

// The first offset in [from, limit) whose byte Find picks (Find works on a
// buffer like FindLineEnd and SkipBlanks), or limit.
template <typename Find>
int64_t FindForward(int fd, int64_t from, int64_t limit, Find find) {
  std::vector<char> buffer(kLookChunk);
  while (from < limit) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(limit - from, int64_t(buffer.size())));
    const size_t n = ReadAt(fd, buffer.data(), want, from);
    if (n == 0) return limit;
    const char* hit = find(buffer.data(), buffer.data() + n);
    if (hit < buffer.data() + n) return from + (hit - buffer.data());
    from += static_cast<int64_t>(n);
  }
  return limit;
}

// The bytes [from, stop) of a file.
class RangeInput : public LogInput {
 public:
  RangeInput(int fd, int64_t from, int64_t stop) : fd_(fd), at_(from), stop_(stop) {
    posix_fadvise(fd_, from, stop - from, POSIX_FADV_SEQUENTIAL);
  }
  ~RangeInput() override { ::close(fd_); }
  size_t Read(char* buffer, size_t size) override {
    size = static_cast<size_t>(std::min<int64_t>(stop_ - at_, static_cast<int64_t>(size)));
    if (size == 0) return 0;
    const size_t n = ReadAt(fd_, buffer, size, at_);
    at_ += static_cast<int64_t>(n);
    return n;
  }

 private:
  int fd_;
  int64_t at_, stop_;
};

}  // namespace

RangeLines LocateRangeLines(int fd, int64_t size, LogRange range) {
  const int64_t end = range.end < 0 ? size : std::min(range.end, size);
  const int64_t begin = std::clamp<int64_t>(range.begin, 0, std::max<int64_t>(end, 0));
  RangeLines lines{begin, begin};
  if (begin >= end) return lines;
  const auto lineEnd = [](const char* p, const char* e) { return FindLineEnd(p, e); };
  const auto blanks = [](const char* p, const char* e) { return SkipBlanks(p, e); };
  int64_t p = begin;
  if (!AtLineBoundary(fd, begin)) {
    // The line under way started in an earlier range: its end comes first.
    p = FindForward(fd, begin, end, lineEnd);
    if (p == end) return lines;
    ++p;
  }
  p = FindForward(fd, p, end, blanks);
  if (p == end) return lines;
  lines.first = p;
  // Blanks at the end of the range are no line; a line under way there runs to its end.
  lines.stop = end >= size || AtLineBoundary(fd, end) ? end : FindForward(fd, end, size, lineEnd);
  return lines;
}

std::unique_ptr<LogInput> OpenLogRange(const std::string& path, LogRange range) {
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
  return std::make_unique<RangeInput>(fd, lines.first, lines.stop);
}

bool HasMoreLinesThan(LogInput& input, int64_t n, const std::atomic<bool>* stop) {
  std::vector<char> buffer(kLookChunk);
  int64_t lines = 0;
  bool inLine = false;
  for (;;) {
    if (stop && stop->load(std::memory_order_relaxed)) return false;
    const size_t got = input.Read(buffer.data(), buffer.size());
    if (got == 0) return false;
    const char* p = buffer.data();
    const char* e = p + got;
    while (p < e) {
      if (!inLine) {
        p = SkipBlanks(p, e);
        if (p == e) break;
        if (++lines > n) return true;
        inLine = true;
      }
      p = FindLineEnd(p, e);
      if (p == e) break;
      inLine = false;
      ++p;
    }
  }
}

}  // namespace tervane
