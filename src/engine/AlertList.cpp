/*
 * Stores alerts compactly and rebuilds their report cells and result lines on demand. Add packs a
 * line's own fields into one string, with the offsets where the parts begin, and puts the repeated
 * texts into a shared table through Intern. Cells cuts the string apart again, ResultLine joins
 * the cells, and ToBytes strings the lines together for SaveToFile. Indices are not checked, so
 * they must be below Count().
 */
#include "engine/AlertList.h"

#include "engine/Text.h"

namespace tervane {

std::string_view AlertCells::operator[](int column) const {
  switch (column) {
    case 0:
      return dateTime;
    case 1:
      return ip;
    case 2:
      return request;
    case 3:
      return description;
    case 4:
      return status;
    default:
      return {};
  }
}

uint32_t AlertList::Intern(std::string_view text) {
  // Few distinct descriptions and status texts: a linear search from the
  // newest is cheaper than a map and keeps the record small.
  for (size_t i = texts_.size(); i-- > 0;)
    if (texts_[i] == text) return static_cast<uint32_t>(i);
  // Entries are only appended until Clear, so an index handed out earlier keeps its text.
  texts_.emplace_back(text);
  return static_cast<uint32_t>(texts_.size() - 1);
}

size_t AlertList::Add(std::string_view date, std::string_view time, std::string_view ip,
                      std::string_view method, std::string_view request, std::string_view version,
                      std::string_view description, std::string_view status, std::string_view statusCode) {
  Record r;
  r.text.reserve(date.size() + time.size() + ip.size() + method.size() + request.size() + version.size() +
                 statusCode.size() + 3);
  r.text.append(date).append(" ").append(time);
  // Each part runs up to the next offset. A 10-character date and an 8-character time give ipStart
  // 19; an 8-character IP then gives requestStart 27, and "GET / HTTP/1.1" gives codeStart 41.
  r.ipStart = static_cast<uint32_t>(r.text.size());
  r.text.append(ip);
  r.requestStart = static_cast<uint32_t>(r.text.size());
  r.text.append(method).append(" ").append(request).append(" ").append(version);
  r.codeStart = static_cast<uint32_t>(r.text.size());
  r.text.append(statusCode);
  r.description = Intern(description);
  r.status = Intern(status);
  records_.push_back(std::move(r));
  return records_.size() - 1;
}

void AlertList::Clear() {
  records_.clear();
  records_.shrink_to_fit();
  // The records hold indices into texts_, so both must be emptied together.
  texts_.clear();
}

AlertCells AlertList::Cells(size_t index) const {
  const Record& r = records_[index];
  std::string_view text = r.text;
  return AlertCells{text.substr(0, r.ipStart), text.substr(r.ipStart, r.requestStart - r.ipStart),
                    text.substr(r.requestStart, r.codeStart - r.requestStart), texts_[r.description],
                    texts_[r.status]};
}

std::string_view AlertList::StatusCode(size_t index) const {
  const Record& r = records_[index];
  return std::string_view(r.text).substr(r.codeStart);
}

std::string ResultLine(const AlertCells& c) {
  std::string line;
  // The extra 12 bytes are the four " - " separators of 3 bytes each.
  line.reserve(c.dateTime.size() + c.ip.size() + c.request.size() + c.description.size() + c.status.size() +
               12);
  line.append(c.dateTime).append(" - ").append(c.ip).append(" - ").append(c.request);
  line.append(" - ").append(c.description).append(" - ").append(c.status);
  return line;
}

// The qualified name picks the free function; a plain ResultLine would find this member instead.
std::string AlertList::ResultLine(size_t index) const { return tervane::ResultLine(Cells(index)); }

std::string AlertList::ToBytes() const {
  std::string out;
  for (size_t i = 0; i < records_.size(); ++i) out.append(ResultLine(i)).append("\r\n");
  return out;
}

void AlertList::SaveToFile(const std::string& path) const { WriteWholeFile(path, ToBytes()); }

}  // namespace tervane
