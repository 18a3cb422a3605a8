// The alerts an analysis works on: every alert of one or more scans with the
// log file it came from, its status code and its log time read as an
// instant. Filters, summaries and exports all read from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/AddressRange.h"
#include "report/LogTime.h"

namespace tervane::report {

// One alert as it is added and read back. Views stay valid until the table
// is cleared.
struct AlertRecord {
  std::string_view dateTime;     // "Date / Time" cell: date field " " time field
  std::string_view ip;           // "Intruder IP" cell
  std::string_view request;      // "Request" cell: method " " request " " version
  std::string_view description;  // "Attack Description" cell
  std::string_view statusText;   // "Status" cell ("" when the code has no text)
  std::string_view statusCode;   // the log's status field as written
  std::string_view file;         // the log the alert came from
};

// Status classes: 1 for 1xx ... 5 for 5xx, 0 for anything else.
int StatusClass(int status);

class AlertTable {
 public:
  static constexpr Instant kNoTime = INT64_MIN;

  // Appends one alert; returns its row. The date/time cell is read with
  // ParseLogTime once here.
  size_t Add(const AlertRecord& alert);
  void Clear();
  size_t Count() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }

  AlertRecord Row(size_t row) const;
  // The log time of the row, kNoTime when its cell is not a known time form.
  Instant Time(size_t row) const { return rows_[row].instant; }
  // The status code as a number, 0 when the field is not three digits.
  int Status(size_t row) const { return rows_[row].status; }
  // The request field alone (the request cell without method and version).
  std::string_view RequestField(size_t row) const;
  // The request field up to its query ("?"): the targeted path.
  std::string_view Path(size_t row) const;

  // Descriptions and files each have a small number; rows refer to them by id.
  uint32_t DescriptionId(size_t row) const { return rows_[row].description; }
  uint32_t FileId(size_t row) const { return rows_[row].file; }
  const std::vector<std::string>& Descriptions() const { return descriptions_; }
  const std::vector<std::string>& Files() const { return files_; }

  // Sources (the ip cells) and paths are numbered too, in order of first
  // appearance, so that counting and matching them costs an array access.
  uint32_t SourceId(size_t row) const { return rows_[row].source; }
  uint32_t PathId(size_t row) const { return rows_[row].path; }
  size_t SourceCount() const { return sources_.firstRow.size(); }
  size_t PathCount() const { return paths_.firstRow.size(); }
  std::string_view SourceText(uint32_t id) const { return Row(sources_.firstRow[id]).ip; }
  std::string_view PathText(uint32_t id) const { return Path(paths_.firstRow[id]); }
  // The source read as an address (read once, when it first appears);
  // nothing when the ip cell is not an address.
  const std::optional<Address>& SourceAddress(uint32_t id) const { return sourceAddresses_[id]; }

  // The row's cells joined with "\n" (what a free-text filter searches):
  // date/time, ip, request, status code, status text, description.
  std::string_view SearchText(size_t row) const;

 private:
  // Numbers texts that live in the table itself (found again through the
  // row where each first appeared): an open-addressing table of hashes.
  struct Numbering {
    std::vector<uint64_t> hashes;  // 0: empty slot
    std::vector<uint32_t> ids;
    std::vector<uint32_t> firstRow;  // by id
    template <class TextOf>
    uint32_t Number(std::string_view text, uint32_t row, const TextOf& textOf);
  };

  struct Row_ {
    uint64_t start;                                             // into text_
    uint32_t ip, request, code, statusText, description_, end;  // cell offsets from start
    uint32_t description, file, source, path;
    Instant instant;
    uint16_t status;
  };
  static uint32_t Intern(std::vector<std::string>& texts, std::string_view text);

  std::string text_;  // every row's cells, one after the other, "\n" between
  std::vector<Row_> rows_;
  std::vector<std::string> descriptions_, files_;
  Numbering sources_, paths_;
  std::vector<std::optional<Address>> sourceAddresses_;
};

}  // namespace tervane::report
