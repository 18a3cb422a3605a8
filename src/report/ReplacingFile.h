// Writing an output file so that a reader never sees half of it: the bytes
// go to a temporary file in the same folder, which replaces the target only
// once everything is written and flushed.
#pragma once

#include <string>
#include <string_view>

namespace tervane::report {

class ReplacingFile {
 public:
  // Creates the temporary file beside path. Throws CannotCreateFile(path)
  // when the folder does not take it.
  explicit ReplacingFile(std::string path);
  // Without Commit(), the temporary file is removed and the target stays as it was.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Appends bytes (buffered). Throws StreamWriteError when the disk refuses them.
  void Write(std::string_view bytes);
  // Flushes, syncs and renames the temporary file over the target (mode 0644,
  // or the mode of the file it replaces). Throws StreamWriteError,
  // CannotCreateFile(path) when the rename fails.
  void Commit();

 private:
  void Flush();

  std::string path_, temp_;
  int fd_ = -1;
  std::string buffer_;
};

// Replaces path by bytes as above.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace tervane::report
