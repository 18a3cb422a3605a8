#include "profiles/TreeScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/Text.h"

namespace tervane {

namespace {

struct ListedFile {
  std::string path;
  int32_t size = 0;
};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

int32_t LowSize(off_t size) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(size)));
}

// Orders by CompareText and drops entries equal to an earlier one. The byte
// order pre-sort makes the survivor of such a pair independent of the order
// in which the directory returned the names.
template <typename T, typename Key>
void SortAndDropDuplicates(std::vector<T>& items, Key key) {
  std::sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return CompareText(key(a), key(b)) < 0; });
  auto last = std::unique(items.begin(), items.end(),
                          [&](const T& a, const T& b) { return CompareText(key(a), key(b)) == 0; });
  items.erase(last, items.end());
}

char FoldAscii(char c) { return AsciiLower(c); }

}  // namespace

bool TTreeScanner::MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match: on a mismatch, let the last "*" swallow one
  // more byte and retry from there. Linear in practice, never exponential.
  size_t n = 0, m = 0;
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || FoldAscii(mask[m]) == FoldAscii(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

void TTreeScanner::StartSearch() {
  SearchInProgress = true;
  FileFound.clear();
  FileSize = 0;
  // Reset the flag however the walk ends, handler exceptions included.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{SearchInProgress};

  if (InitialDirectory.empty()) {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    // A current directory that was removed has no path: walk "./", which
    // then finds nothing, rather than the root.
    InitialDirectory = (ec || cwd.empty()) ? std::string(".") : cwd;
  }
  if (InitialDirectory.back() != '/') InitialDirectory += '/';
  SearchDirectory(InitialDirectory);
}

void TTreeScanner::SearchDirectory(const std::string& directory) {
  if (ProcessMessages) ProcessMessages();

  FileSize = 0;
  FileFound = directory;
  if (OnDirectoryFound) OnDirectoryFound(*this);

  // List everything first and close the directory, so that no listing is
  // open while a handler runs.
  std::vector<std::string> subDirectories;
  std::vector<ListedFile> files;
  if (std::unique_ptr<DIR, DirCloser> dir{opendir(directory.c_str())}) {
    const int fd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;

      unsigned char type = entry->d_type;
      struct stat st {};
      bool haveStat = false;
      if (type == DT_UNKNOWN) {
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        haveStat = true;
        type = S_ISDIR(st.st_mode)   ? DT_DIR
               : S_ISLNK(st.st_mode) ? DT_LNK
               : S_ISREG(st.st_mode) ? DT_REG
                                     : DT_UNKNOWN;
      }

      if (type == DT_DIR) {
        if (name.front() != '.') subDirectories.push_back(directory + entry->d_name + "/");
        continue;
      }
      if (type != DT_REG && type != DT_LNK) continue;
      if (!MatchesMask(name, FileMask)) continue;
      if (type == DT_LNK || !haveStat) {
        // Follows a link to its target: only a regular file counts.
        if (fstatat(fd, entry->d_name, &st, 0) != 0) continue;
      }
      if (!S_ISREG(st.st_mode)) continue;
      files.push_back({directory + entry->d_name, LowSize(st.st_size)});
    }
  }
  SortAndDropDuplicates(files, [](const ListedFile& f) -> const std::string& { return f.path; });
  SortAndDropDuplicates(subDirectories, [](const std::string& s) -> const std::string& { return s; });

  for (const ListedFile& file : files) {
    FileFound = file.path;
    FileSize = file.size;
    if (OnFileFound) OnFileFound(*this);
  }
  files.clear();
  FileSize = 0;

  for (const std::string& sub : subDirectories) {
    if (Recursive) {
      SearchDirectory(sub);
    } else {
      FileFound = sub;
      if (OnDirectoryFound) OnDirectoryFound(*this);
    }
  }
  subDirectories.clear();
  if (OnDirectoryDone) OnDirectoryDone(*this);
}

}  // namespace tervane
