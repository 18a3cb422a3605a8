/*
 * Stores alerts compactly: the cells of a row lie one after another in a shared text buffer, each
 * ended by a newline, and a Row_ holds their offsets. Add also gives descriptions, files, sources
 * and paths small ids, so that repeated texts can be compared by number. The reading methods cut
 * views out of the buffer, so a view must not be kept across Add, which may move the buffer, or
 * Clear.
 */
#include "report/AlertTable.h"

namespace tervane::report {

int StatusClass(int status) { return status >= 100 && status <= 599 ? status / 100 : 0; }

uint32_t AlertTable::Intern(std::vector<std::string>& texts, std::string_view text) {
  // Few distinct descriptions and files; the newest is the likeliest.
  for (size_t i = texts.size(); i-- > 0;)
    if (texts[i] == text) return static_cast<uint32_t>(i);
  texts.emplace_back(text);
  return static_cast<uint32_t>(texts.size() - 1);
}

// Gives each distinct text the next id, in order of first appearance, using a hash table with
// linear probing. A slot hash of 0 means empty, and firstRow remembers a row through which textOf
// can find the text again, so no copy is stored.
template <class TextOf>
uint32_t AlertTable::Numbering::Number(std::string_view text, uint32_t row, const TextOf& textOf) {
  // Doubles the table before it is more than three quarters full: 1024 slots take 768 texts. This
  // leaves empty slots to end every probe, and sizes stay powers of two, as the masks require.
  if ((firstRow.size() + 1) * 4 > hashes.size() * 3) {
    const size_t size = hashes.empty() ? 1024 : hashes.size() * 2;
    std::vector<uint64_t> oldHashes(size, 0);
    std::vector<uint32_t> oldIds(size, 0);
    oldHashes.swap(hashes);
    oldIds.swap(ids);
    for (size_t k = 0; k < oldHashes.size(); ++k) {
      if (oldHashes[k] == 0) continue;
      size_t i = oldHashes[k] & (size - 1);
      while (hashes[i] != 0) i = (i + 1) & (size - 1);
      hashes[i] = oldHashes[k];
      ids[i] = oldIds[k];
    }
  }
  // Setting the lowest bit keeps a real hash from being 0. Texts can share a hash, so the text
  // itself is compared before an id is reused.
  const uint64_t hash = std::hash<std::string_view>()(text) | 1;
  const size_t mask = hashes.size() - 1;
  size_t i = hash & mask;
  for (; hashes[i] != 0; i = (i + 1) & mask)
    if (hashes[i] == hash && textOf(ids[i]) == text) return ids[i];
  hashes[i] = hash;
  ids[i] = static_cast<uint32_t>(firstRow.size());
  firstRow.push_back(row);
  return ids[i];
}

size_t AlertTable::Add(const AlertRecord& alert) {
  Row_ r;
  r.start = text_.size();
  // Returns the offset of the cell from the start of the row: a 19-byte time puts the next cell at
  // 20.
  auto cell = [&](std::string_view text) {
    uint32_t offset = static_cast<uint32_t>(text_.size() - r.start);
    text_.append(text).push_back('\n');
    return offset;
  };
  cell(alert.dateTime);
  r.ip = cell(alert.ip);
  r.request = cell(alert.request);
  r.code = cell(alert.statusCode);
  r.statusText = cell(alert.statusText);
  r.description_ = cell(alert.description);
  r.end = static_cast<uint32_t>(text_.size() - r.start);
  r.description = Intern(descriptions_, alert.description);
  r.file = Intern(files_, alert.file);
  r.instant = ParseLogTime(alert.dateTime).value_or(kNoTime);
  r.status = 0;
  if (alert.statusCode.size() == 3) {
    int value = 0;
    // Once a non-digit sets value to -1 it stays there: "4x4" goes 4, -1, -1 and leaves the status
    // at 0.
    for (char c : alert.statusCode)
      value = (c >= '0' && c <= '9' && value >= 0) ? value * 10 + (c - '0') : -1;
    if (value >= 0) r.status = static_cast<uint16_t>(value);
  }
  rows_.push_back(r);
  const uint32_t row = static_cast<uint32_t>(rows_.size() - 1);
  // Numbered once the row is in, so that a new text is found through it.
  rows_.back().source = sources_.Number(alert.ip, row, [this](uint32_t id) { return SourceText(id); });
  // An id equal to the list size is a new source, so its address is appended exactly once and
  // stays indexed by id.
  if (rows_.back().source == sourceAddresses_.size()) sourceAddresses_.push_back(ParseAddress(alert.ip));
  rows_.back().path = paths_.Number(Path(row), row, [this](uint32_t id) { return PathText(id); });
  return row;
}

void AlertTable::Clear() {
  text_.clear();
  text_.shrink_to_fit();
  rows_.clear();
  rows_.shrink_to_fit();
  descriptions_.clear();
  files_.clear();
  sources_ = {};
  paths_ = {};
  sourceAddresses_.clear();
}

AlertRecord AlertTable::Row(size_t row) const {
  const Row_& r = rows_[row];
  std::string_view t(text_.data() + r.start, r.end);
  // The extra 1 drops the newline that ends the cell.
  auto between = [&](uint32_t from, uint32_t to) { return t.substr(from, to - from - 1); };
  return AlertRecord{between(0, r.ip),
                     between(r.ip, r.request),
                     between(r.request, r.code),
                     descriptions_[r.description],
                     between(r.statusText, r.description_),
                     between(r.code, r.statusText),
                     files_[r.file]};
}

std::string_view AlertTable::RequestField(size_t row) const {
  std::string_view cell = Row(row).request;
  // The cell is method " " request " " version and neither method nor
  // version holds a space, so the request lies between the first and the
  // last space.
  size_t first = cell.find(' '), last = cell.rfind(' ');
  // With fewer than two spaces the whole cell is returned. "GET /a b HTTP/1.1" gives "/a b".
  if (first == std::string_view::npos || first == last) return cell;
  return cell.substr(first + 1, last - first - 1);
}

std::string_view AlertTable::Path(size_t row) const {
  std::string_view request = RequestField(row);
  return request.substr(0, request.find('?'));
}

std::string_view AlertTable::SearchText(size_t row) const {
  const Row_& r = rows_[row];
  return std::string_view(text_.data() + r.start, r.end);
}

}  // namespace tervane::report
