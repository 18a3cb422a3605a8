// The HTML report: one self-contained page (no network fetches, no external
// scripts or fonts) with the summary drawn as charts by the page's own
// script, and a paged, sortable, filterable table of every alert.
//
// The alerts travel as JSON inside the page; every log text is escaped so
// that it can only ever be shown as text. The page marks its root element
// with data-report-ready="1" once drawn, or data-report-error="..." when
// its script fails.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/AlertTable.h"
#include "report/Summary.h"

namespace tervane::report {

struct HtmlReportInfo {
  std::string title = "Tervane report";
  std::string generated;  // e.g. "2026-10-10 13:55:36 UTC"; shown under the title
};

// Writes the page for the given rows (summary must be of the same rows) in
// pieces to sink.
void RenderHtmlReport(const std::function<void(std::string_view)>& sink, const AlertTable& table,
                      const std::vector<uint32_t>& rows, const Summary& summary, const HtmlReportInfo& info);

// Writes the page to path through a ReplacingFile. Throws CannotCreateFile,
// StreamWriteError.
void WriteHtmlReport(const std::string& path, const AlertTable& table, const std::vector<uint32_t>& rows,
                     const Summary& summary, const HtmlReportInfo& info);

// text as a JSON string, safe inside a <script> element: quote marks,
// backslashes, control bytes, "<", ">", "&" and every byte above 126 (read
// as Latin-1) are written as escapes.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace tervane::report
