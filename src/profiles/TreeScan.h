// Log format profiles: the directory walker.
//
// TTreeScanner walks a directory tree and reports, through three events,
// every directory it enters, every file whose name matches FileMask, and the
// end of every directory visit. It keeps no results and runs on the calling
// thread; a host with a message loop hands it a ProcessMessages callback,
// which runs once per directory visit.
//
// Per visit of a directory D (a path ending in "/"):
//   OnDirectoryFound (FileFound = D), then OnFileFound for each matching file
//   of D in sorted order, then for each sub-directory in sorted order either
//   its whole visit (Recursive) or one OnDirectoryFound naming it, then
//   OnDirectoryDone (FileFound still holds the last path reported).
//
// Linux rules:
// - A name that begins with "." is hidden. Hidden sub-directories are neither
//   reported nor entered; hidden files that match the mask are reported.
// - The mask knows "*" (any run of bytes) and "?" (any one byte) and ignores
//   the case of ASCII letters. An empty mask matches no file.
// - Symbolic links are followed for files (FileSize is the target's size).
//   A link to a directory is neither reported nor entered, so a link loop
//   cannot trap the walk. Broken links, sockets, pipes and devices are left
//   out.
// - Both lists of a visit are sorted by full path with CompareText; a path
//   equal under CompareText to one already listed (e.g. "A.fmt" beside
//   "a.fmt") is dropped, keeping the first in byte order.
// - A directory that is missing or cannot be listed reports no entries: its
//   visit raises OnDirectoryFound and OnDirectoryDone only. Nothing in the
//   walker throws of its own; an exception from an event handler ends the
//   walk and reaches the caller of StartSearch (SearchInProgress is reset).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tervane {

class TTreeScanner {
 public:
  // An event receives the walker and reads FileFound / FileSize from it.
  using TNotifyEvent = std::function<void(TTreeScanner&)>;

  TTreeScanner() = default;

  TNotifyEvent OnDirectoryFound;  // a directory is entered (or, not recursive, listed)
  TNotifyEvent OnDirectoryDone;   // a directory visit ends
  TNotifyEvent OnFileFound;       // a matching file
  // Runs once at the start of every directory visit; may be empty.
  std::function<void()> ProcessMessages;

  // Set by the walker; read them from the event handlers.
  std::string FileFound;          // path of the file or directory being reported
  int32_t FileSize = 0;           // low 32 bits of the file's size; 0 outside file events
  bool SearchInProgress = false;  // true while StartSearch runs

  // Set by the caller before StartSearch.
  std::string InitialDirectory;  // empty: the current directory; relative paths stay relative
  std::string FileMask;          // e.g. "*.fmt"
  bool Recursive = true;         // descend into sub-directories; read afresh per sub-directory

  // Walks the whole tree below InitialDirectory. First writes the normalised
  // start directory back into InitialDirectory: the current directory when it
  // was empty, with "/" appended unless it already ends in "/".
  void StartSearch();

  // One directory visit. directory must end in "/". Used by StartSearch and
  // by itself; callers normally use StartSearch.
  void SearchDirectory(const std::string& directory);

  // Whether name matches mask under the walker's rules ("*", "?", ASCII case
  // ignored). Exposed for tests and for callers that filter the same way.
  static bool MatchesMask(std::string_view name, std::string_view mask);
};

}  // namespace tervane
