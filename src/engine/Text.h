// Shared text helpers of the core: errors, the line list, comparison and
// conversion. Texts are byte strings (std::string) in the system's 8-bit
// code page; nothing here converts character sets.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

// Every failure the core reports. what() is the text the front ends show
// (see DisplayErrorText), e.g. "Cannot open file /x/Defdoc.cfg". File() names
// the file the error is about when the text does not ("Invalid file
// format." of a container); empty otherwise.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  Error(const std::string& text, std::string file) : std::runtime_error(text), file_(std::move(file)) {}
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

Error CannotOpenFile(std::string_view path);    // "Cannot open file %s"
Error CannotCreateFile(std::string_view path);  // "Cannot create file %s"
Error StreamWriteError();                       // "Stream write error"
Error StreamReadError();                        // "Stream read error"

// The text an error box shows: the message, with "." appended when its last
// byte sorts after "." (so "Invalid file format." keeps its single dot).
std::string DisplayErrorText(std::string_view message);

// text made safe to print on a terminal: control bytes (C0, DEL), C1
// control characters and bytes that are no valid UTF-8 become "\xNN";
// valid UTF-8 and printable ASCII pass unchanged.
std::string EscapeForTerminal(std::string_view text);

// Appends text as a JSON string: quote marks and backslashes escaped,
// control bytes and every byte above 126 (log bytes need not be UTF-8: each
// stands for itself, read as Latin-1) written as \u00XX; with htmlSafe also
// "<", ">" and "&", so that the string is safe inside a <script> element.
void AppendJsonString(std::string& out, std::string_view text, bool htmlSafe = false);

// ASCII-only case changes: only a-z / A-Z are touched.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
// The value of a hexadecimal digit, or -1.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Case-insensitive, locale-aware comparison of two whole texts in the user's
// locale (LC_COLLATE / LANG, "C" when unset): negative, zero or positive.
// Letter case is ignored; equal texts compare equal. Never throws.
int CompareText(std::string_view a, std::string_view b);

// A byte key whose plain byte order (memcmp) gives the order of CompareText.
// Used to sort many texts without repeating the collation work.
std::string CollationKey(std::string_view text);

// Text to integer: optional leading spaces, optional "+" or "-", then decimal
// digits; or "$" and hexadecimal digits; nothing may follow; the value must
// fit 32 signed bits. Throws Error("'%s' is not a valid integer value").
int32_t StrToInt(std::string_view text);

// Splits bytes into lines: CR LF, a lone CR and a lone LF each end a line;
// a last line without an end counts; a line end at the very end adds no
// empty line; a NUL byte ends the text. Nothing is trimmed.
std::vector<std::string> SplitLines(std::string_view bytes);

// An ordered list of texts (the system's "line list").
class LineList {
 public:
  LineList() = default;
  explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](size_t i) const { return lines_[i]; }
  std::string& operator[](size_t i) { return lines_[i]; }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void AddAll(const LineList& other);
  void Clear() { lines_.clear(); }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>& Lines() { return lines_; }

  // The value of the first line whose part before its first "=" equals name
  // under CompareText; the text after that "=". No match: the empty text.
  std::string Value(std::string_view name) const;

  // Replaces the content by the lines of the file (see SplitLines).
  // Throws CannotOpenFile, StreamReadError.
  void LoadFromFile(const std::string& path);
  // Replaces the content by the lines of the bytes (see SplitLines).
  void LoadFromBytes(std::string_view bytes);
  // Creates or empties the file and writes every line followed by CR LF.
  // Throws CannotCreateFile, StreamWriteError.
  void SaveToFile(const std::string& path) const;
  // The bytes SaveToFile writes.
  std::string ToBytes() const;

 private:
  std::vector<std::string> lines_;
};

// Writes bytes to a file, replacing it whole: the bytes go to a temporary
// file beside it that is renamed over it once complete, so a full disk or a
// killed process never leaves a partial file (an existing file keeps its
// mode; a link is followed). A device or a pipe is written in place. Throws
// CannotCreateFile, StreamWriteError; the old file is then unchanged.
void WriteWholeFile(const std::string& path, std::string_view bytes);
// The replacing step of WriteWholeFile for a path that is a regular file or
// none, with the new file's mode (default: 0666 less the process's umask).
void ReplaceFile(const std::string& path, std::string_view bytes);
void ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode);
// Reads a whole file. Throws CannotOpenFile, StreamReadError.
std::string ReadWholeFile(const std::string& path);

}  // namespace tervane
