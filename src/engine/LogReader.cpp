#include "engine/LogReader.h"

#include <emmintrin.h>
#include <fcntl.h>
#include <immintrin.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include "engine/LineRules.h"
#include "engine/Text.h"

namespace tervane {

namespace {

Error IoError(int error) {
  switch (error) {
    case ENOENT:
      return Error("File not found");
    case ENOTDIR:
      return Error("Path not found");
    case EACCES:
    case EPERM:
    case EISDIR:
      return Error("Access denied");
    default:
      return Error(std::strerror(error));
  }
}

class FdInput : public LogInput {
 public:
  FdInput(int fd, bool owned, const std::atomic<bool>* interrupt = nullptr)
      : fd_(fd), owned_(owned), interrupt_(interrupt) {
    struct stat info {};
    streaming_ = ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode);
  }
  ~FdInput() override {
    if (owned_) ::close(fd_);
  }
  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) throw IoError(errno);
      if (interrupt_ && interrupt_->load(std::memory_order_relaxed)) return 0;
    }
  }
  bool Streaming() const override { return streaming_; }

 private:
  int fd_;
  bool owned_;
  const std::atomic<bool>* interrupt_;
  bool streaming_ = false;
};

class GzipInput : public LogInput {
 public:
  explicit GzipInput(gzFile file) : file_(file) { gzbuffer(file_, 1 << 17); }
  ~GzipInput() override { gzclose(file_); }
  size_t Read(char* buffer, size_t size) override {
    if (size > (1u << 30)) size = 1u << 30;
    int n = gzread(file_, buffer, static_cast<unsigned>(size));
    int state = Z_OK;
    if (n <= 0) gzerror(file_, &state);
    if (n < 0 || (state != Z_OK && state != Z_STREAM_END)) {
      int code = 0;
      const char* message = gzerror(file_, &code);
      throw Error(code == Z_ERRNO ? std::strerror(errno) : std::string("Compressed data error: ") + message);
    }
    return static_cast<size_t>(n);
  }

 private:
  gzFile file_;
};

class MemoryInput : public LogInput {
 public:
  MemoryInput(std::string bytes, std::unique_ptr<LogInput> rest)
      : bytes_(std::move(bytes)), rest_(std::move(rest)) {}
  size_t Read(char* buffer, size_t size) override {
    if (pos_ < bytes_.size()) {
      size_t n = std::min(size, bytes_.size() - pos_);
      std::memcpy(buffer, bytes_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    return rest_ ? rest_->Read(buffer, size) : 0;
  }
  bool Streaming() const override { return rest_ && rest_->Streaming(); }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  std::unique_ptr<LogInput> rest_;
};

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::unique_ptr<LogInput> LogInput::Open(const std::string& path, const std::atomic<bool>* interrupt) {
  if (path == "-") return std::make_unique<FdInput>(STDIN_FILENO, false, interrupt);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw IoError(errno);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw IoError(EISDIR);  // a folder is no log
  }
  if (EndsWith(path, ".gz")) {
    gzFile file = gzdopen(fd, "rb");
    if (!file) {
      ::close(fd);
      throw Error("Not enough memory");
    }
    return std::make_unique<GzipInput>(file);
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_unique<FdInput>(fd, true, interrupt);
}

std::unique_ptr<LogInput> LogInput::FromMemory(std::string bytes, std::unique_ptr<LogInput> rest) {
  return std::make_unique<MemoryInput>(std::move(bytes), std::move(rest));
}

LogReader::LogReader(std::unique_ptr<LogInput> input, size_t bufferSize)
    : input_(std::move(input)), buffer_(bufferSize < 16 ? 16 : bufferSize) {}

bool LogReader::Fill() {
  if (begin_ < end_) return true;
  if (inputDone_) return false;
  begin_ = end_ = scanFrom_ = 0;
  size_t n = input_->Read(buffer_.data(), buffer_.size());
  if (n == 0) {
    inputDone_ = true;
    return false;
  }
  end_ = n;
  return true;
}

bool LogReader::NextLine(std::string_view& line) {
  if (ended_) return false;
  // Skip blanks and control bytes.
  for (;;) {
    if (!Fill()) {
      ended_ = true;
      return false;
    }
    const char* p = SkipBlanks(buffer_.data() + begin_, buffer_.data() + end_);
    begin_ = static_cast<size_t>(p - buffer_.data());
    if (p < buffer_.data() + end_) break;
  }
  // Find the terminator, reading more (and growing the buffer) as needed.
  scanFrom_ = begin_;
  for (;;) {
    const char* e = buffer_.data() + end_;
    const char* p = FindLineEnd(buffer_.data() + scanFrom_, e);
    if (p < e) {
      size_t stop = static_cast<size_t>(p - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = stop + 1;
      if (*p == '\r') {
        // One LF right after the CR belongs to this line end; a later read
        // would skip it anyway, since it is a blank byte.
        if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
      }
      return true;
    }
    // No terminator in the buffer: move the partial line to the front and read more.
    size_t have = end_ - begin_;
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, have);
      begin_ = 0;
      end_ = have;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    scanFrom_ = end_;
    size_t n = inputDone_ ? 0 : input_->Read(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) {
      inputDone_ = true;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ended_ = true;
      return true;
    }
    end_ += n;
  }
}

std::string LogReader::ReadPhysicalLine(size_t maxLine) {
  std::string line;
  if (ended_) return line;
  for (;;) {
    if (!Fill()) {
      ended_ = true;
      return line;
    }
    const char* p = buffer_.data() + begin_;
    const char* e = buffer_.data() + end_;
    const char* q = FindLineEnd(p, e);
    line.append(p, std::min(q, p + (maxLine - std::min(maxLine, line.size()))));
    begin_ = static_cast<size_t>(q - buffer_.data());
    if (q == e) continue;
    ++begin_;
    if (*q == '\r') {
      if (!Fill()) return line;
      if (buffer_[begin_] == '\n') ++begin_;
    }
    return line;
  }
}

namespace {

bool IsGraphic(char c) { return !IsBlank(c); }

// Counts line starts in [p, e). A line starts at
// the first byte above 32 after a line end (or the start of the log), blank
// bytes between them skipped. Almost always that byte follows the line end
// directly, which the vector loop counts in bulk; a line end followed by a
// blank is looked at byte by byte. looking: the stretch before p ended on a
// line end and blanks (a line may start next); updated for the stretch's end.
class LineStartCounter {
 public:
  int64_t count = 0;
  bool looking = true;

  void Add(const char* p, const char* e) {
    if (p == e) return;
    if (looking) p = Resolve(p, e);
    // Every pair (p[i], p[i+1]) inside the stretch.
    const char* last = e - 1;
#if defined(__x86_64__)
    if (HasAvx2()) p = PairsAvx2(p, last);
#endif
    p = PairsSse2(p, last);
    for (; p < last; ++p) Pair(p, e);
    looking = IsLineEnd(*last) || (looking && !IsGraphic(*last));
  }

 private:
  // After a line end: skips blanks; counts a line when a graphic byte comes.
  // Returns where the look ended; sets looking when it ran out of bytes.
  const char* Resolve(const char* p, const char* e) {
    while (p < e && !IsGraphic(*p) && !IsLineEnd(*p)) ++p;
    if (p == e) {
      looking = true;
      return e;
    }
    looking = false;
    if (IsGraphic(*p)) ++count;
    return p;  // a line end here is counted as a pair start
  }

  void Pair(const char* p, const char* e) {
    if (!IsLineEnd(p[0])) return;
    if (IsGraphic(p[1])) {
      ++count;
    } else if (!IsLineEnd(p[1])) {
      const char* stop = Resolve(p + 1, e);
      (void)stop;  // a line it finds starts after a blank, so no pair counts it again
    }
  }

  // Handles the blank-after-line-end pairs marked in mask (bit i: pair at base + i).
  void Blanks(const char* base, const char* e, unsigned mask) {
    for (; mask; mask &= mask - 1) {
      const char* q = base + __builtin_ctz(mask) + 1;
      Resolve(q, e);
    }
  }

  const char* PairsSse2(const char* p, const char* last) {
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), limit = _mm_set1_epi8(33);
    for (; last - p >= 16; p += 16) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      __m128i endX = _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf));
      if (_mm_movemask_epi8(endX) == 0) continue;
      __m128i endY = _mm_or_si128(_mm_cmpeq_epi8(y, cr), _mm_cmpeq_epi8(y, lf));
      __m128i graphicY = _mm_cmpeq_epi8(_mm_max_epu8(y, limit), y);
      auto starts = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(endX, graphicY)));
      auto blanks =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(_mm_or_si128(endY, graphicY), endX)));
      count += __builtin_popcount(starts);
      if (blanks) Blanks(p, last + 1, blanks);
    }
    return p;
  }

#if defined(__x86_64__)
  static bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
  }

  __attribute__((target("avx2,popcnt"))) const char* PairsAvx2(const char* p, const char* last) {
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n'), limit = _mm256_set1_epi8(33);
    for (; last - p >= 32; p += 32) {
      __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      __m256i endX = _mm256_or_si256(_mm256_cmpeq_epi8(x, cr), _mm256_cmpeq_epi8(x, lf));
      if (_mm256_testz_si256(endX, endX)) continue;
      __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
      __m256i endY = _mm256_or_si256(_mm256_cmpeq_epi8(y, cr), _mm256_cmpeq_epi8(y, lf));
      __m256i graphicY = _mm256_cmpeq_epi8(_mm256_max_epu8(y, limit), y);
      auto starts = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(endX, graphicY)));
      auto blanks = static_cast<unsigned>(
          _mm256_movemask_epi8(_mm256_andnot_si256(_mm256_or_si256(endY, graphicY), endX)));
      count += _mm_popcnt_u32(starts);
      if (blanks) Blanks(p, last + 1, blanks);
    }
    return p;
  }
#endif
};

// Counts the lines of [from, to) of a file; from follows a line end (or is
// 0). Gives up (with what it counted) once stop is set.
int64_t CountRange(int fd, off_t from, off_t to, const std::atomic<bool>* stop) {
  std::vector<char> buffer(1 << 18);
  LineStartCounter counter;
  for (off_t offset = from; offset < to;) {
    if (stop && stop->load(std::memory_order_relaxed)) break;
    ssize_t n = ::pread(fd, buffer.data(),
                        static_cast<size_t>(std::min<off_t>(to - offset, off_t(buffer.size()))), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError(errno);
    if (n == 0) break;
    counter.Add(buffer.data(), buffer.data() + n);
    offset += n;
  }
  return counter.count;
}

// The offset just past the first line end at or after offset, or size (also
// when stop is set: a range that starts there is empty).
off_t NextLineStart(int fd, off_t offset, off_t size, const std::atomic<bool>* stop) {
  std::vector<char> buffer(1 << 16);
  while (offset < size && !(stop && stop->load(std::memory_order_relaxed))) {
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n <= 0) return size;
    const char* end = FindLineEnd(buffer.data(), buffer.data() + n);
    if (end < buffer.data() + n) return offset + (end - buffer.data()) + 1;
    offset += n;
  }
  return size;
}

}  // namespace

int64_t CountLinesInFile(const std::string& path, unsigned threads, const std::atomic<bool>* stop) {
  if (path == "-" || EndsWith(path, ".gz") || threads < 2) return CountLines(*LogInput::Open(path), stop);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw IoError(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) throw IoError(S_ISDIR(info.st_mode) ? EISDIR : errno);
  const off_t size = info.st_size;
  // Small or not a plain file (a pipe, a device): one pass is enough.
  if (!S_ISREG(info.st_mode) || size < (off_t(8) << 20)) return CountLines(*LogInput::Open(path), stop);
  // Ranges cut right after a line end, counted side by side: the copy out of
  // the page cache, most of a count's cost, then runs on every core.
  std::vector<off_t> starts{0};
  for (unsigned i = 1; i < threads; ++i) {
    off_t start = NextLineStart(fd, size / threads * i, size, stop);
    if (start > starts.back() && start < size) starts.push_back(start);
  }
  starts.push_back(size);
  std::vector<int64_t> counts(starts.size() - 1);
  std::vector<std::exception_ptr> errors(counts.size());
  std::vector<std::thread> workers;
  for (size_t i = 1; i < counts.size(); ++i)
    workers.emplace_back([&, i] {
      try {
        counts[i] = CountRange(fd, starts[i], starts[i + 1], stop);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    });
  try {
    counts[0] = CountRange(fd, starts[0], starts[1], stop);
  } catch (...) {
    errors[0] = std::current_exception();
  }
  for (std::thread& t : workers) t.join();
  int64_t total = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (errors[i]) std::rethrow_exception(errors[i]);
    total += counts[i];
  }
  return total;
}

LogStart ReadLogStart(LogInput& input, int64_t lines, size_t keepAtMost) {
  LogStart start;
  LineStartCounter counter;
  int64_t physical = 0;
  bool afterCr = false;
  char chunk[1 << 16];
  for (;;) {
    size_t n = input.Read(chunk, sizeof chunk);
    if (n == 0) break;
    start.bytes.append(chunk, n);
    const char* e = chunk + n;
    counter.Add(chunk, e);
    // Physical lines: every line end but the LF of a CR LF pair.
    for (const char* p = chunk; (p = FindLineEnd(p, e)) < e; ++p) {
      const bool afterCrHere = p > chunk ? p[-1] == '\r' : afterCr;
      if (!(*p == '\n' && afterCrHere)) ++physical;
    }
    afterCr = e[-1] == '\r';
    if (physical >= lines && counter.count >= lines) break;
    if (start.bytes.size() >= keepAtMost) break;
  }
  start.lines = counter.count;
  return start;
}

int64_t CountLines(LogInput& input, const std::atomic<bool>* stop) {
  std::vector<char> buffer(1 << 18);
  LineStartCounter counter;
  while (!(stop && stop->load(std::memory_order_relaxed))) {
    size_t n = input.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    counter.Add(buffer.data(), buffer.data() + n);
  }
  return counter.count;
}

namespace {

// Keeps memory bounded whatever the input holds: the part of a line past
// maxLine bytes is dropped, and so is a run of blank bytes between lines
// that could grow without end (a NUL hole, a flood of line ends).
class BoundedInput : public LogInput {
 public:
  BoundedInput(std::unique_ptr<LogInput> inner, size_t maxLine)
      : inner_(std::move(inner)), maxLine_(std::max<size_t>(maxLine, 1)) {}

  // Reads straight into buffer and drops in place. A read whose lines all
  // fit is handed on as it is, up to its last line end (the line rules skip
  // any blanks between its lines); only the bytes after that, and reads
  // that hold a long line or a long blank run, go through the careful way.
  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      const size_t n = inner_->Read(buffer, size);
      if (n == 0) return 0;
      const char* const e = buffer + n;
      const char* r = buffer;
      if (const char* last = LastEndOfShortLines(buffer, e)) {
        r = last + 1;
        lineLength_ = 0;
      }
      char* w = const_cast<char*>(r);
      while (r < e) {
        if (lineLength_ == 0) {  // between lines: the line rules skip blanks anyway
          r = SkipBlanks(r, e);
          if (r == e) break;
        }
        const char* end = FindLineEnd(r, e);
        const size_t length = static_cast<size_t>(end - r);
        const size_t keep = std::min(length, maxLine_ - std::min(maxLine_, lineLength_));
        if (w != r && keep) std::memmove(w, r, keep);
        w += keep;
        lineLength_ += length;
        r = end;
        if (r < e) {  // the line end
          *w++ = *r++;
          lineLength_ = 0;
        }
      }
      if (w > buffer) return static_cast<size_t>(w - buffer);
    }
  }
  bool Streaming() const override { return inner_->Streaming(); }

 private:
  // The last line end of [p, e) when no stretch before it runs more than
  // maxLine_ bytes without a line end (the current line's bytes so far
  // included), so that nothing before it needs cutting; else nullptr. The
  // usual case costs a few short searches: one line end in every window of
  // maxLine_ + 1 bytes is enough.
  const char* LastEndOfShortLines(const char* p, const char* e) const {
    const char* last = FindLastLineEnd(p, static_cast<size_t>(e - p));
    if (!last) return nullptr;
    const char* at = FindLineEnd(p, last + 1);
    if (lineLength_ + static_cast<size_t>(at - p) > maxLine_) return nullptr;
    while (static_cast<size_t>(last - at) > maxLine_ + 1) {
      // The last line end within the next maxLine_ + 1 bytes.
      const char* next = FindLastLineEnd(at + 1, maxLine_ + 1);
      if (!next) return nullptr;
      at = next;
    }
    return last;
  }

  std::unique_ptr<LogInput> inner_;
  const size_t maxLine_;
  size_t lineLength_ = 0;  // bytes of the current line so far; past maxLine_ the rest is dropped
};

}  // namespace

std::unique_ptr<LogInput> LogInput::Bounded(std::unique_ptr<LogInput> input, size_t maxLine) {
  return std::make_unique<BoundedInput>(std::move(input), maxLine);
}

}  // namespace tervane
