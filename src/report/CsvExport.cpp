/*
 * Turns table rows into CSV text and writes them in pieces of about one mebibyte, so that a large
 * export is not held in memory whole. Commit comes last and is skipped when a write throws.
 */
#include "report/CsvExport.h"

#include "report/ReplacingFile.h"

namespace tervane::report {

std::string CsvHeader() { return "date_time,ip,request,description,status_code,status,file,time_utc\r\n"; }

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendCsvRecord(std::string& out, const AlertTable& table, size_t row) {
  AlertRecord r = table.Row(row);
  for (std::string_view field :
       {r.dateTime, r.ip, r.request, r.description, r.statusCode, r.statusText, r.file}) {
    AppendCsvField(out, field);
    out += ',';
  }
  // kNoTime is INT64_MIN, which would overflow in FormatUtc, so the field stays empty.
  if (Instant t = table.Time(row); t != AlertTable::kNoTime) out += FormatUtc(t);
  out += "\r\n";
}

void WriteCsv(const std::string& path, const AlertTable& table, const std::vector<uint32_t>& rows) {
  ReplacingFile file(path);
  std::string chunk = CsvHeader();
  for (uint32_t row : rows) {
    AppendCsvRecord(chunk, table, row);
    if (chunk.size() >= (1 << 20)) {
      file.Write(chunk);
      chunk.clear();
    }
  }
  // Writes what is left below the limit; with no rows this is the header alone.
  file.Write(chunk);
  file.Commit();
}

}  // namespace tervane::report
