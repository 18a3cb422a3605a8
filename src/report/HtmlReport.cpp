/*
 * Builds the report page as one stream of bytes: head and style, the alerts and summary as JSON in
 * a data element, then the page's script. RenderHtmlReport appends everything to the buffer of one
 * Chunker, which passes it to the sink whenever a check finds it large enough, and WriteHtmlReport
 * supplies a sink that writes to a file. Text shown directly in the markup goes through
 * AppendHtmlText, text inside the JSON through AppendJsonString.
 */
#include "report/HtmlReport.h"

#include <unordered_map>

#include "engine/Text.h"
#include "report/ReplacingFile.h"

// Declared outside the namespaces, since inside one they would name different symbols. Both are
// appended as C strings, so each array must end with a NUL byte.
extern const char kEmbedded_report_js[];
extern const char kEmbedded_report_css[];

namespace tervane::report {

namespace {

// Collects output and hands it to the sink in large pieces.
class Chunker {
 public:
  // Holds only a reference, so sink must outlive the Chunker. The destructor does not flush:
  // whoever uses it must call Flush at the end or lose the tail.
  explicit Chunker(const std::function<void(std::string_view)>& sink) : sink_(sink) { out.reserve(1 << 20); }
  ~Chunker() = default;
  void Check() {
    if (out.size() >= (1 << 20)) Flush();
  }
  void Flush() {
    if (!out.empty()) sink_(out);
    out.clear();
  }
  std::string out;

 private:
  const std::function<void(std::string_view)>& sink_;
};

// Control bytes below 32, tabs and line breaks included, are dropped.
void AppendHtmlText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 127) {
          // Latin-1 to UTF-8, as the JSON escapes read those bytes.
          auto b = static_cast<unsigned char>(c);
          // Two bytes carry the upper two and the lower six bits: 0xE9 becomes 0xC3 0xA9.
          out += static_cast<char>(0xC0 | (b >> 6));
          out += static_cast<char>(0x80 | (b & 0x3F));
        } else if (static_cast<unsigned char>(c) >= 32) {
          out += c;
        }
    }
  }
}

// Writes name and number pairs in the given order, such as [["/a",12],["/b",3]]; an empty list
// gives [].
void AppendCounts(std::string& out, const std::vector<Count>& counts) {
  out += '[';
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i) out += ',';
    out += '[';
    AppendJsonString(out, counts[i].name);
    out += ',' + std::to_string(counts[i].count) + ']';
  }
  out += ']';
}

void AppendNames(std::string& out, const std::vector<std::string>& names) {
  out += '[';
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, names[i]);
  }
  out += ']';
}

// Writes bare members without enclosing braces or an outer comma; RenderHtmlReport puts those
// around them.
void AppendSummary(std::string& out, const AlertTable& table, const Summary& s) {
  out += "\"total\":" + std::to_string(s.total) + ",\"suppressed\":" + std::to_string(s.suppressed);
  out += ",\"untimed\":" + std::to_string(s.untimed);
  out += ",\"statusClasses\":[";
  for (int c = 0; c < 6; ++c) {
    if (c) out += ',';
    out += std::to_string(s.statusClasses[c]);
  }
  out += "],\"descriptionCounts\":";
  AppendCounts(out, s.descriptions);
  out += ",\"sources\":";
  AppendCounts(out, s.sources);
  out += ",\"paths\":";
  AppendCounts(out, s.paths);
  out += ",\"first\":";
  // A negative row means there is no such alert, and the text is then empty.
  AppendJsonString(out, s.firstRow >= 0 ? std::string(table.Row(s.firstRow).dateTime) : "");
  out += ",\"last\":";
  AppendJsonString(out, s.lastRow >= 0 ? std::string(table.Row(s.lastRow).dateTime) : "");
  out += ",\"answered\":" + std::to_string(s.answered.size());
  out += ",\"timeline\":{\"bucketSeconds\":" + std::to_string(s.bucketSeconds) + ",\"labels\":[";
  for (size_t b = 0; b < s.timeline.size(); ++b) {
    if (b) out += ',';
    // Buckets of a day or longer are labelled with the date alone, shorter ones with hour and
    // minute as well.
    AppendJsonString(out, FormatBucket(s.timeline[b].start, s.bucketSeconds >= 86400));
  }
  out += "],\"counts\":[";
  for (size_t b = 0; b < s.timeline.size(); ++b) {
    // One inner list per bucket, in the same order as the labels, so counts[b] belongs to
    // labels[b].
    out += b ? ",[" : "[";
    const auto& per = s.timeline[b].perDescription;
    for (size_t d = 0; d < per.size(); ++d) {
      if (d) out += ',';
      out += std::to_string(per[d]);
    }
    out += ']';
  }
  out += "]}";
}

// The rows, column by column; repeated texts (addresses, status texts) by index.
void AppendRows(Chunker& chunks, const AlertTable& table, const std::vector<uint32_t>& rows) {
  std::string& out = chunks.out;
  std::unordered_map<std::string_view, uint32_t> ipIds, statusIds;
  std::vector<std::string_view> ips, statuses;
  // Numbers texts by first appearance: the texts A, B, A get 0, 1, 0. The keys are views into the
  // table, which must not be cleared meanwhile.
  auto idOf = [](auto& ids, auto& list, std::string_view text) {
    auto [it, added] = ids.emplace(text, static_cast<uint32_t>(list.size()));
    if (added) list.push_back(text);
    return it->second;
  };
  // The comma depends on k and not on the buffer, because Check may have just emptied it. The
  // reference out stays good across a flush, as the string is cleared and not replaced.
  auto column = [&](const char* name, auto value) {
    out += ",\"";
    out += name;
    out += "\":[";
    for (size_t k = 0; k < rows.size(); ++k) {
      if (k) out += ',';
      value(rows[k]);
      chunks.Check();
    }
    out += ']';
  };
  out += "\"rows\":{\"n\":" + std::to_string(rows.size());
  column("d", [&](uint32_t row) { AppendJsonString(out, table.Row(row).dateTime); });
  column("r", [&](uint32_t row) { AppendJsonString(out, table.Row(row).request); });
  // Writing this column also fills ips, so the "ips" list can only follow it; "s" and
  // "statusTexts" depend on each other in the same way.
  column("i", [&](uint32_t row) { out += std::to_string(idOf(ipIds, ips, table.Row(row).ip)); });
  column("a", [&](uint32_t row) { out += std::to_string(table.DescriptionId(row)); });
  column("c", [&](uint32_t row) { out += std::to_string(table.Status(row)); });
  column("s",
         [&](uint32_t row) { out += std::to_string(idOf(statusIds, statuses, table.Row(row).statusText)); });
  column("f", [&](uint32_t row) { out += std::to_string(table.FileId(row)); });
  column("t", [&](uint32_t row) {
    Instant t = table.Time(row);
    // Keeps the INT64_MIN marker out of the data, where it would look like a real time.
    out += t == AlertTable::kNoTime ? "null" : std::to_string(t);
  });
  out += ",\"ips\":[";
  for (size_t i = 0; i < ips.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, ips[i]);
    chunks.Check();
  }
  out += "],\"statusTexts\":[";
  for (size_t i = 0; i < statuses.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, statuses[i]);
  }
  out += "]}";
}

}  // namespace

// The qualified name reaches the three-argument function of the outer namespace, which this one
// hides here.
void AppendJsonString(std::string& out, std::string_view text) { tervane::AppendJsonString(out, text, true); }

void RenderHtmlReport(const std::function<void(std::string_view)>& sink, const AlertTable& table,
                      const std::vector<uint32_t>& rows, const Summary& summary, const HtmlReportInfo& info) {
  Chunker chunks(sink);
  std::string& out = chunks.out;
  // The policy blocks every load except inline script, inline style and data: images, so anything
  // added to the page must be embedded in it.
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src "
      "'unsafe-inline'; "
      "style-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  AppendHtmlText(out, info.title);
  out += "</title>\n<style>\n";
  out += kEmbedded_report_css;
  out += "</style>\n</head>\n<body>\n<header><h1>";
  AppendHtmlText(out, info.title);
  out += "</h1><p class=\"generated\">";
  AppendHtmlText(out, info.generated);
  out +=
      "</p></header>\n<main id=\"report\"><noscript>This report draws its charts and table with "
      "JavaScript.</noscript></main>\n<script type=\"application/json\" id=\"report-data\">{";
  // The page's script comes after this data because an inline script runs as soon as it is parsed
  // and sees only the elements before it.
  out += "\"files\":";
  AppendNames(out, table.Files());
  out += ",\"descriptions\":";
  AppendNames(out, table.Descriptions());
  out += ',';
  AppendSummary(out, table, summary);
  out += ',';
  AppendRows(chunks, table, rows);
  out += "}</script>\n<script>\n";
  out += kEmbedded_report_js;
  out += "</script>\n</body>\n</html>\n";
  // Hands over the last piece; for a small report this is the whole page.
  chunks.Flush();
}

void WriteHtmlReport(const std::string& path, const AlertTable& table, const std::vector<uint32_t>& rows,
                     const Summary& summary, const HtmlReportInfo& info) {
  ReplacingFile file(path);
  RenderHtmlReport([&](std::string_view bytes) { file.Write(bytes); }, table, rows, summary, info);
  // Reached only when rendering and every write ended without an exception.
  file.Commit();
}

}  // namespace tervane::report
