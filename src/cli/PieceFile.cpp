/*
 * Turns the result of one scan into LF-ended text and back, and moves that text to and from disk.
 * Take joins the session's alerts with the line numbers recorded during the scan; PieceToBytes
 * writes them out in a fixed order of lines. PieceFromBytes pulls the lines through PieceParser in
 * that same order and throws at the first that does not fit, and AddAlertCells cuts report cells
 * back into an alert's fields. Keywords and line order must therefore change in writer and reader
 * together.
 */
#include "cli/PieceFile.h"

#include <unistd.h>

#include <cstdio>
#include <unordered_set>

#include "engine/FieldToolkit.h"
#include "engine/Text.h"

namespace tervane::cli {

namespace {

// Written whole, but read as two separate words so that version 1 is accepted too; a new number
// here also needs a change to the version test in PieceFromBytes.
constexpr std::string_view kMagic = "tervane-piece 2";

const char* OutcomeName(Piece::Outcome outcome) {
  switch (outcome) {
    case Piece::Outcome::kCompleted:
      return "completed";
    case Piece::Outcome::kCanceled:
      return "canceled";
    case Piece::Outcome::kFormatError:
      return "format-error";
  }
  return "";
}

// Reads the lines of a piece file one by one, each split at single spaces.
class PieceParser {
 public:
  PieceParser(std::string_view bytes, const std::string& name) : rest_(bytes), name_(name) {}

  Error Fault(const std::string& what) const { return Error(name_ + ": " + what); }

  bool AtEnd() const { return rest_.empty(); }

  // The next line's words; the first must be key (when key is not empty).
  std::vector<std::string_view> Next(std::string_view key = {}) {
    const size_t stop = rest_.find('\n');
    // A line counts only with its LF, so even a final "end" without one is refused, as is reading
    // on when nothing is left.
    if (stop == std::string_view::npos) throw Fault("the piece file is cut short");
    std::string_view line = rest_.substr(0, stop);
    rest_.remove_prefix(stop + 1);
    std::vector<std::string_view> words;
    // Empty words are kept: an alert with an empty status field has two spaces in a row there and
    // must still count nine words, and "source " must give two. An empty line gives one empty
    // word, so words[0] exists for every line.
    for (size_t from = 0;;) {
      const size_t space = line.find(' ', from);
      words.push_back(line.substr(from, space == std::string_view::npos ? space : space - from));
      if (space == std::string_view::npos) break;
      from = space + 1;
    }
    if (!key.empty() && words[0] != key)
      throw Fault("expected \"" + std::string(key) + "\" in the piece file");
    return words;
  }

  std::string_view Value(std::string_view key) {
    auto words = Next(key);
    if (words.size() != 2) throw Fault("a malformed \"" + std::string(key) + "\" line");
    return words[1];
  }

  int64_t Number(std::string_view text) const {
    // The limit of 18 characters, sign included, keeps the value below 10^18, which fits int64_t,
    // so the loop needs no overflow test. A lone "-" passes here and is caught once the sign is
    // removed.
    if (text.empty() || text.size() > 18) throw Fault("a malformed number in the piece file");
    bool negative = text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) throw Fault("a malformed number in the piece file");
    int64_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') throw Fault("a malformed number in the piece file");
      value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
  }

  bool Flag(std::string_view key) {
    std::string_view value = Value(key);
    if (value != "0" && value != "1") throw Fault("a malformed \"" + std::string(key) + "\" line");
    return value == "1";
  }

  std::string Hex(std::string_view text) const {
    if (text.size() % 2) throw Fault("malformed hex text in the piece file");
    std::string out(text.size() / 2, '\0');
    auto digit = [this](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      throw Fault("malformed hex text in the piece file");
    };
    // Two digits make one byte: "4A" gives 4 * 16 + 10 = 74, the letter J. Empty text gives an
    // empty string.
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<char>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
    return out;
  }

 private:
  // The part not yet read. Words handed out point into the caller's bytes, so they outlast later
  // calls to Next but not those bytes.
  std::string_view rest_;
  const std::string& name_;
};

}  // namespace

AlertCells Piece::Cells(size_t index) const {
  const PieceAlert& a = alerts[index];
  return AlertCells{a.cells[0], a.cells[1], a.cells[2], a.cells[3], a.cells[4]};
}

std::string PieceToBytes(const Piece& piece) {
  std::string out;
  // Hex holds neither space nor LF, so a path or cell containing spaces still stays one word for
  // the parser.
  out.append(kMagic).append("\nlog ").append(HexEncode(piece.log)).append("\nrange ");
  if (piece.whole)
    out += "whole";
  else
    out.append(std::to_string(piece.range.begin)).append(" ").append(std::to_string(piece.range.end));
  out.append("\noutcome ").append(OutcomeName(piece.outcome));
  out.append("\nfell-back ").append(piece.fellBack ? "1" : "0");
  out.append("\nlines ").append(std::to_string(piece.lines)).append("\n");
  for (const PieceAlert& a : piece.alerts) {
    out.append("alert ").append(std::to_string(a.line));
    for (const std::string& cell : a.cells) out.append(" ").append(HexEncode(cell));
    out.append(" ").append(HexEncode(a.statusCode)).append(a.deep ? " deep\n" : " line\n");
  }
  for (const std::string& source : piece.sources)
    out.append("source ").append(HexEncode(source)).append("\n");
  out += "end\n";
  return out;
}

Piece PieceFromBytes(std::string_view bytes, const std::string& name) {
  PieceParser parser(bytes, name);
  Piece piece;
  // Read without a key, so that a foreign file is reported as "not a piece file" and not as a
  // missing keyword.
  auto first = parser.Next();
  if (first.size() != 2 || first[0] != "tervane-piece") throw parser.Fault("not a piece file");
  if (first[1] != "1" && first[1] != "2") throw parser.Fault("a piece file of another version");
  // Version 1 has the keyword, the line number and five cells, 7 words; version 2 adds the status
  // field and the stage, 9.
  const size_t alertWords = first[1] == "1" ? 7 : 9;
  piece.log = parser.Hex(parser.Value("log"));
  auto range = parser.Next("range");
  if (range.size() == 2 && range[1] == "whole") {
    piece.whole = true;
  } else if (range.size() == 3) {
    piece.whole = false;
    piece.range = LogRange{parser.Number(range[1]), parser.Number(range[2])};
  } else {
    throw parser.Fault("a malformed \"range\" line");
  }
  std::string_view outcome = parser.Value("outcome");
  if (outcome == "completed")
    piece.outcome = Piece::Outcome::kCompleted;
  else if (outcome == "canceled")
    piece.outcome = Piece::Outcome::kCanceled;
  else if (outcome == "format-error")
    piece.outcome = Piece::Outcome::kFormatError;
  else
    throw parser.Fault("a malformed \"outcome\" line");
  piece.fellBack = parser.Flag("fell-back");
  piece.lines = parser.Number(parser.Value("lines"));
  // Alerts and sources may come in any order here. Only a bare "end" leaves the loop; if it is
  // missing, Next throws when the lines run out.
  for (;;) {
    auto words = parser.Next();
    if (words[0] == "end" && words.size() == 1) break;
    if (words[0] == "alert" && words.size() == alertWords) {
      PieceAlert& a = piece.alerts.emplace_back();
      a.line = parser.Number(words[1]);
      for (int i = 0; i < 5; ++i) a.cells[i] = parser.Hex(words[2 + i]);
      if (alertWords == 9) {
        a.statusCode = parser.Hex(words[7]);
        if (words[8] != "line" && words[8] != "deep") throw parser.Fault("an alert of an unknown stage");
        a.deep = words[8] == "deep";
      }
    } else if (words[0] == "source" && words.size() == 2) {
      piece.sources.push_back(parser.Hex(words[1]));
    } else {
      throw parser.Fault("an unknown line in the piece file");
    }
  }
  if (!parser.AtEnd()) throw parser.Fault("bytes after the end of the piece file");
  return piece;
}

void WritePieceFile(const std::string& path, const Piece& piece) {
  // The process id keeps two runs writing the same piece from sharing a temporary file. It lies in
  // the same folder as path, so the rename stays on one file system and replaces an older piece in
  // one step.
  const std::string temporary = path + ".part" + std::to_string(::getpid());
  try {
    WriteWholeFile(temporary, PieceToBytes(piece));
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw CannotCreateFile(path);
  }
}

Piece ReadPieceFile(const std::string& path) { return PieceFromBytes(ReadWholeFile(path), path); }

size_t AddAlertCells(AlertList& alerts, const AlertCells& c, std::string_view statusCode, bool deep) {
  // The list joins date and time, and method, request and version, with one
  // space each; fields never hold a space, so cutting a cell at its first
  // (and last) space and joining again gives back exactly the cell.
  const size_t dateEnd = c.dateTime.find(' ');
  const size_t methodEnd = c.request.find(' ');
  const size_t versionStart = c.request.rfind(' ');
  // In "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the request is the 8 - 3 - 1 = 4
  // characters from 4. With a single space both searches find the same one and no version can be
  // told apart, so the cell is refused.
  if (dateEnd == std::string_view::npos || methodEnd == std::string_view::npos || versionStart == methodEnd)
    throw Error("a malformed alert in a piece file");
  return alerts.Add(c.dateTime.substr(0, dateEnd), c.dateTime.substr(dateEnd + 1), c.ip,
                    c.request.substr(0, methodEnd),
                    c.request.substr(methodEnd + 1, versionStart - methodEnd - 1),
                    c.request.substr(versionStart + 1), c.description, c.status, statusCode, deep);
}

Piece PieceRecorder::Take(const ScanRequest& request, const ScanSession& session, ScanOutcome outcome) const {
  Piece piece;
  piece.log = request.logPath;
  piece.whole = !request.range;
  if (request.range) piece.range = *request.range;
  piece.outcome = outcome == ScanOutcome::kCompleted  ? Piece::Outcome::kCompleted
                  : outcome == ScanOutcome::kCanceled ? Piece::Outcome::kCanceled
                                                      : Piece::Outcome::kFormatError;
  piece.fellBack = fellBack_;
  piece.lines = session.LineNumber();
  const AlertList& alerts = session.Alerts();
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < alerts.Count(); ++i) {
    const AlertCells cells = alerts.Cells(i);
    PieceAlert& a = piece.alerts.emplace_back();
    // Paired by index: the recorder must have received the alerts in the order the session lists
    // them. An alert without a recorded number gets 0.
    a.line = i < lines_.size() ? lines_[i] : 0;
    for (int c = 0; c < 5; ++c) a.cells[c] = std::string(cells[c]);
    a.statusCode = std::string(alerts.StatusCode(i));
    a.deep = alerts.IsDeep(i);
    // Letter case ignored, as the sources list does: the first spelling stays.
    if (seen.insert(LowerCase(cells.ip)).second) piece.sources.emplace_back(cells.ip);
  }
  return piece;
}

}  // namespace tervane::cli
