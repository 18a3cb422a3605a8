/*
 * Compares, parses, splits and escapes byte strings, and reads and writes whole files. CompareText
 * and CollationKey fold case through the same FoldCase and then collate in one shared locale,
 * which keeps comparisons and sort keys in step. Loading a line list runs ReadWholeFile into
 * SplitLines; saving runs ToBytes into WriteWholeFile, which writes a device in place or hands a
 * regular file to ReplaceFile. File and number failures are thrown as Error.
 */
#include "engine/Text.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tervane {

Error CannotOpenFile(std::string_view path) { return Error("Cannot open file " + std::string(path)); }
Error CannotCreateFile(std::string_view path) { return Error("Cannot create file " + std::string(path)); }
Error StreamWriteError() { return Error("Stream write error"); }
Error StreamReadError() { return Error("Stream read error"); }

std::string DisplayErrorText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned bytes, so a letter, digit or non-ASCII byte at the end gains a dot, while
  // "!" (0x21) or ")" (0x29), both below "." (0x2E), does not.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

namespace {

// The user's collation, opened once from the environment; "C" when the
// environment names no usable locale.
struct Collation {
  locale_t locale = nullptr;
  // Set only when locale is non-null, so FoldCase may hand locale to towlower_l whenever this is
  // true.
  bool utf8 = false;

  Collation() {
    // LC_CTYPE is needed beside LC_COLLATE: the codeset name and towlower_l both depend on it.
    locale = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", nullptr);
    if (!locale) locale = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C", nullptr);
    if (locale) {
      const char* codeset = nl_langinfo_l(CODESET, locale);
      utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
  }
  ~Collation() {
    if (locale) freelocale(locale);
  }
};

const Collation& UserCollation() {
  // Built on the first call, which C++ makes thread-safe; later changes to the environment are not
  // picked up.
  static const Collation collation;
  return collation;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when invalid.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  // The length must be checked before the loop reads continuation bytes. For C3 A9, len is 2, cp
  // starts as 3, and (3 << 6) | 0x29 gives U+00E9.
  if (len == 0 || i + len > text.size()) return 0;
  cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by len, this rejects overlong forms: C0 AF would decode to 0x2F, below the 0x80 a
  // two-byte sequence must reach. cp is already overwritten then, so callers must test the
  // returned length.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Lower-cases the letters of text: ASCII always, and in a UTF-8 locale the
// other letters of valid UTF-8 sequences too. NUL bytes are dropped, since
// the C collation functions stop at them.
std::string FoldCase(std::string_view text) {
  const Collation& col = UserCollation();
  std::string out;
  out.reserve(text.size());
  if (IsAscii(text) || !col.utf8) {
    for (char c : text)
      if (c != '\0') out += AsciiLower(c);
    return out;
  }
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    size_t n = DecodeUtf8(text, i, cp);
    // Covers both an ASCII byte and an invalid one (n is 0). Advancing a single byte keeps invalid
    // bytes in the result and lets decoding resume at the next sequence.
    if (n <= 1) {
      if (text[i] != '\0') out += AsciiLower(text[i]);
      ++i;
      continue;
    }
    EncodeUtf8(static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), col.locale)), out);
    i += n;
  }
  return out;
}

bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  // Settles equal ASCII-folded texts without building any strings.
  if (AsciiEqualIgnoringCase(a, b)) return 0;
  const std::string fa = FoldCase(a), fb = FoldCase(b);
  const Collation& col = UserCollation();
  int r = col.locale ? strcoll_l(fa.c_str(), fb.c_str(), col.locale) : std::strcmp(fa.c_str(), fb.c_str());
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

std::string CollationKey(std::string_view text) {
  const std::string folded = FoldCase(text);
  const Collation& col = UserCollation();
  // Matches the strcmp fallback of CompareText, so keys and comparisons still agree without a
  // locale.
  if (!col.locale) return folded;
  std::string key(folded.size() * 4 + 16, '\0');
  size_t n = strxfrm_l(key.data(), folded.c_str(), key.size(), col.locale);
  // strxfrm_l returns the length without the terminator, and the buffer is unusable when that does
  // not fit. A 10-byte text gets 56 bytes; a result of 56 leaves no room for the NUL, so the call
  // is repeated with 57.
  if (n >= key.size()) {
    key.assign(n + 1, '\0');
    n = strxfrm_l(key.data(), folded.c_str(), key.size(), col.locale);
  }
  key.resize(n);
  return key;
}

int32_t StrToInt(std::string_view text) {
  auto fail = [&]() { return Error("'" + std::string(text) + "' is not a valid integer value"); };
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Rejects an empty text, spaces alone, a bare sign and a bare "$".
  if (i >= text.size()) throw fail();
  // The negative range is one larger: "-2147483648" passes and "2147483648" throws. Checking after
  // every digit keeps value at or below 2^31, so the 64-bit multiplication cannot overflow. "$FF"
  // goes 15, then 15 * 16 + 15 = 255, while "$FFFFFFFF" exceeds the limit.
  const int64_t limit = negative ? int64_t(1) << 31 : (int64_t(1) << 31) - 1;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      throw fail();
    value = value * (hex ? 16 : 10) + digit;
    if (value > limit) throw fail();
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t end = bytes.find('\0');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    // Skips the LF of a CR LF pair so it does not end a second line: "a\r\n\nb" gives "a", "" and
    // "b".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

void LineList::AddAll(const LineList& other) {
  // A vector may not insert a range of itself, since growing would invalidate the source
  // iterators; hence the copy.
  if (&other == this) {
    const std::vector<std::string> copy = lines_;
    lines_.insert(lines_.end(), copy.begin(), copy.end());
    return;
  }
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

std::string LineList::Value(std::string_view name) const {
  for (const std::string& line : lines_) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first "=" splits the line, so "Detect=x=y" answers "detect" with "x=y". An empty
    // value and a missing name look the same to the caller.
    if (CompareText(std::string_view(line).substr(0, eq), name) == 0) return line.substr(eq + 1);
  }
  return {};
}

// The file is read before lines_ is assigned, so a failed read keeps the old content.
void LineList::LoadFromFile(const std::string& path) { lines_ = SplitLines(ReadWholeFile(path)); }

void LineList::LoadFromBytes(std::string_view bytes) { lines_ = SplitLines(bytes); }

std::string LineList::ToBytes() const {
  std::string out;
  size_t total = 0;
  for (const std::string& line : lines_) total += line.size() + 2;
  out.reserve(total);
  for (const std::string& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void LineList::SaveToFile(const std::string& path) const { WriteWholeFile(path, ToBytes()); }

namespace {
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
}  // namespace

std::string ReadWholeFile(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) throw CannotOpenFile(path);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, n);
    // A short count means end of file or an error, and only ferror tells them apart. A file that
    // exactly fills the buffer takes one more pass, which reads 0 bytes.
    if (n < sizeof buffer) {
      if (std::ferror(file.get())) throw CannotOpenFile(path);  // e.g. a folder
      break;
    }
  }
  return bytes;
}

namespace {

// The length of the valid UTF-8 sequence at the start of text (not overlong,
// no surrogate, at most U+10FFFF), or 0.
size_t Utf8SequenceLength(std::string_view text) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = at(0);
  // Expects a non-empty text. ASCII also yields 0, so callers handle bytes below 0x80 first; C0
  // and C1 are excluded because they could only start overlong forms.
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || b > 0xF4 || text.size() < n) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((at(i) & 0xC0) != 0x80) return 0;
  // The second byte decides the edge cases: after E0 a value below A0 is overlong, and after ED
  // one from A0 up is a surrogate.
  if (n == 3 && ((b == 0xE0 && at(1) < 0xA0) || (b == 0xED && at(1) >= 0xA0))) return 0;
  if (n == 4 && ((b == 0xF0 && at(1) < 0x90) || (b == 0xF4 && at(1) >= 0x90))) return 0;
  return n;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, bool htmlSafe) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 32 || b >= 127 || (htmlSafe && (c == '<' || c == '>' || c == '&'))) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string EscapeForTerminal(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b < 32 || b == 127)
        escape(b);
      else
        out += static_cast<char>(b);
      ++i;
      continue;
    }
    const size_t n = Utf8SequenceLength(text.substr(i));
    // The n == 2 test comes first, so text[i + 1] is read only when that byte exists.
    if (n == 0 || (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
      // Not UTF-8, or a C1 control character (U+0080 to U+009F): every byte shown.
      for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) escape(static_cast<unsigned char>(text[i + k]));
      i += std::max<size_t>(n, 1);
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

namespace {

// The process's file-creation mask, read without changing it (umask() can
// only be read by setting it, which races with other threads creating files).
mode_t ProcessUmask() {
  FilePtr status(std::fopen("/proc/self/status", "r"));
  char line[256];
  // The value is octal, hence base 8. If the file or the line is absent, the usual mask 022 is
  // assumed.
  while (status && std::fgets(line, sizeof line, status.get()))
    if (std::strncmp(line, "Umask:", 6) == 0) return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
  return 022;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // write may accept only part of the bytes, so the loop drops what was taken and goes on. A
    // result of 0 counts as failure, or the loop might never end.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  // A device or a pipe (/dev/stdout, a FIFO) is written in place; a regular
  // file is replaced whole, through a link to it if path is one.
  struct stat info {};
  std::string target = path;
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      // Without O_CREAT or O_TRUNC, as the target already exists. A folder also comes here, and
      // opening it for writing fails.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) throw CannotCreateFile(path);
      const bool written = WriteAll(fd, bytes);
      // close is called first in the condition, so the descriptor is released even after a failed
      // write.
      if (::close(fd) != 0 || !written) throw StreamWriteError();
      return;
    }
    // rename would replace a link itself, so the link is resolved to the file behind it first.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  ReplaceFile(target, bytes,
              ::stat(target.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777)
                                                 : 0666 & ~ProcessUmask());
}

void ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode) {
  std::string temp = path + ".XXXXXX";
  // mkstemp fills in the X's within temp. The file lies in the same folder as path, as rename
  // needs a single file system; it starts private to its owner, so the mode is set explicitly.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw CannotCreateFile(path);
  ::fchmod(fd, static_cast<mode_t>(mode));
  // The data is flushed before the rename, so that after a crash the final name does not point to
  // content that never reached the disk.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written) {
    ::unlink(temp.c_str());
    throw StreamWriteError();
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw CannotCreateFile(path);
  }
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  // Unlike WriteWholeFile, this does not keep the mode of an existing file: with a mask of 022 the
  // result is 0644.
  ReplaceFile(path, bytes, 0666 & ~ProcessUmask());
}

}  // namespace tervane
