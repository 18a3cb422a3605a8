// Test support: a temporary folder removed with its contents at the end of
// a test, and small file helpers.
#pragma once

#include <string>
#include <string_view>

namespace tervane::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, ending in "/".
  const std::string& Path() const { return path_; }
  // Path of a file inside the folder.
  std::string File(std::string_view name) const { return path_ + std::string(name); }
  // Writes bytes to name inside the folder (creating sub-folders); returns the path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

}  // namespace tervane::test
