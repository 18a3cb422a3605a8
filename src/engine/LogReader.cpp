#include "engine/LogReader.h"

#include "engine/ByteSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "engine/Text.h"

namespace tervane {

namespace {

constexpr char kCtrlZ = 26;

Error IoError(int error) {
  switch (error) {
    case ENOENT: return Error("File not found");
    case ENOTDIR: return Error("Path not found");
    case EACCES:
    case EPERM:
    case EISDIR: return Error("Access denied");
    default: return Error(std::strerror(error));
  }
}

class FdInput : public LogInput {
 public:
  FdInput(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdInput() override {
    if (owned_) ::close(fd_);
  }
  size_t Read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) throw IoError(errno);
    }
  }

 private:
  int fd_;
  bool owned_;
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
  MemoryInput(std::string bytes, std::unique_ptr<LogInput> rest) : bytes_(std::move(bytes)), rest_(std::move(rest)) {}
  size_t Read(char* buffer, size_t size) override {
    if (pos_ < bytes_.size()) {
      size_t n = std::min(size, bytes_.size() - pos_);
      std::memcpy(buffer, bytes_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    return rest_ ? rest_->Read(buffer, size) : 0;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  std::unique_ptr<LogInput> rest_;
};

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::unique_ptr<LogInput> LogInput::Open(const std::string& path) {
  if (path == "-") return std::make_unique<FdInput>(STDIN_FILENO, false);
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
  return std::make_unique<FdInput>(fd, true);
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
  // Skip blanks and control bytes; Ctrl-Z ends the file.
  for (;;) {
    if (!Fill()) {
      ended_ = true;
      return false;
    }
    const char* p = buffer_.data() + begin_;
    const char* e = buffer_.data() + end_;
    while (p < e && static_cast<unsigned char>(*p) <= 32 && *p != kCtrlZ) ++p;
    begin_ = static_cast<size_t>(p - buffer_.data());
    if (p < e) {
      if (*p == kCtrlZ) {
        ended_ = true;
        return false;
      }
      break;
    }
  }
  // Find the terminator, reading more (and growing the buffer) as needed.
  scanFrom_ = begin_;
  for (;;) {
    const char* p = buffer_.data() + scanFrom_;
    const char* e = buffer_.data() + end_;
    while (p < e && *p != '\n' && *p != '\r' && *p != kCtrlZ) ++p;
    if (p < e) {
      size_t stop = static_cast<size_t>(p - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      if (*p == kCtrlZ) {
        ended_ = true;  // the line counts; nothing after it is read
        begin_ = end_;
        return true;
      }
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

std::string LogReader::ReadPhysicalLine() {
  std::string line;
  if (ended_) return line;
  for (;;) {
    if (!Fill()) {
      ended_ = true;
      return line;
    }
    const char* p = buffer_.data() + begin_;
    const char* e = buffer_.data() + end_;
    const char* q = p;
    while (q < e && *q != '\n' && *q != '\r' && *q != kCtrlZ) ++q;
    line.append(p, q);
    begin_ = static_cast<size_t>(q - buffer_.data());
    if (q == e) continue;
    if (*q == kCtrlZ) {
      ended_ = true;
      return line;
    }
    ++begin_;
    if (*q == '\r') {
      if (!Fill()) return line;
      if (buffer_[begin_] == '\n') ++begin_;
    }
    return line;
  }
}

int64_t CountLines(LogInput& input) {
  // A line is a stretch between CR/LF bytes that holds a byte above 32, up
  // to the first Ctrl-Z.
  std::vector<char> buffer(1 << 18);
  int64_t count = 0;
  bool inLine = false;  // inside a stretch that already counted
  for (;;) {
    size_t n = input.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    const char* p = buffer.data();
    const char* const e = p + n;
    while (p < e) {
      if (inLine) {
        p = FindLineEnd<true>(p, e);
        if (p == e) break;
        if (*p == kCtrlZ) return count;
        ++p;
        inLine = false;
        continue;
      }
      // Between lines: blank bytes are skipped; the first byte above 32 starts one.
      auto b = static_cast<unsigned char>(*p++);
      if (b > 32) {
        ++count;
        inLine = true;
      } else if (b == kCtrlZ) {
        return count;
      }
    }
  }
  return count;
}

}  // namespace tervane
