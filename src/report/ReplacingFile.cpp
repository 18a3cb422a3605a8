/*
 * Bytes pass through a 1 MiB memory buffer into a temporary file, and a rename then puts that file
 * in the target's place. The descriptor doubles as the state: while fd_ is not negative the
 * destructor closes and deletes the temporary file, and Commit() takes over that duty by setting
 * it to -1. Commit() must therefore be the last call.
 */
#include "report/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "engine/Text.h"

namespace tervane::report {

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  size_t slash = path_.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // The same folder means the same file system, which rename() needs. For "out/a.csv" the pattern
  // is "out/.a.csv.XXXXXX".
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = mkstemp(buffer.data());
  if (fd_ < 0) throw CannotCreateFile(path_);
  temp_ = buffer.data();
  buffer_.reserve(1 << 20);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

namespace {
void WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw StreamWriteError();
    done += static_cast<size_t>(n);
  }
}
}  // namespace

void ReplacingFile::Flush() {
  WriteAll(fd_, buffer_);
  buffer_.clear();
}

void ReplacingFile::Write(std::string_view bytes) {
  // Flushing first keeps the bytes in order when a large piece bypasses the buffer below.
  if (buffer_.size() + bytes.size() > (1 << 20)) Flush();
  if (bytes.size() >= (1 << 20))
    WriteAll(fd_, bytes);
  else
    buffer_.append(bytes);
}

void ReplacingFile::Commit() {
  Flush();
  struct stat existing;
  mode_t mode = ::stat(path_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  // mkstemp() creates the file readable by its owner alone, so the mode is set here; syncing
  // before the rename keeps the new name from pointing at unwritten data.
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) throw StreamWriteError();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    ::unlink(temp_.c_str());
    throw StreamWriteError();
  }
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    ::unlink(temp_.c_str());
    throw CannotCreateFile(path_);
  }
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  ReplacingFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace tervane::report
