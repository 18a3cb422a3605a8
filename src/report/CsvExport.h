// Alerts as comma-separated values (RFC 4180): a header line, then one
// record per alert, CR LF after each; a field holding a comma, a quote mark,
// CR or LF is quoted with its quote marks doubled. Bytes are written as the
// log holds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/AlertTable.h"

namespace tervane::report {

// The header: date_time,ip,request,description,status_code,status,file,time_utc
std::string CsvHeader();
// One record with its CR LF. time_utc is "YYYY-MM-DD hh:mm:ss" or empty.
void AppendCsvRecord(std::string& out, const AlertTable& table, size_t row);
// One field as RFC 4180 writes it.
void AppendCsvField(std::string& out, std::string_view field);

// Writes the header and the given rows to path through a ReplacingFile.
// Throws CannotCreateFile, StreamWriteError.
void WriteCsv(const std::string& path, const AlertTable& table, const std::vector<uint32_t>& rows);

}  // namespace tervane::report
