// Compiles random format strings and JSON key plans and reads random lines
// with them: compiling may only fail with tervane::Error, and reading may
// never crash, hang or throw.
//
// The first byte picks the reader: a format string in the Apache, nginx or
// HAProxy dialect taken from the input's first line, quoted columns, JSON
// lines or W3C. The remaining lines are read in order (directives included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LogFormat.h"
#include "engine/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::vector<std::string> lines =
      tervane::SplitLines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (lines.empty()) return 0;
  std::vector<std::string> profile;
  size_t first = 0;
  switch (mode % 6) {
    case 0:
      profile = {"format=" + lines[0]};
      first = 1;
      break;
    case 1:
      profile = {"format=" + lines[0], "dialect=nginx"};
      first = 1;
      break;
    case 2:
      profile = {"format=" + lines[0], "dialect=haproxy", "prefix=syslog"};
      first = 1;
      break;
    case 3:
      profile = {"quotes=yes",
                 "strip-origin=yes",
                 "date=2",
                 "time=2",
                 "ip=4",
                 "method=5",
                 "request=5",
                 "version=5",
                 "status=6",
                 "query=7",
                 (mode & 8) ? "separator=tab" : "separator=space"};
      break;
    case 4:
      profile = {
          "json=yes", "ip=request.remote_ip",  "time=ts",      "method=request.method", "request=request.uri",
          "query=q",  "version=request.proto", "status=status"};
      break;
    case 5:
      profile = {"w3c=yes", "fields=date time c-ip cs-method cs-uri-stem cs-uri-query sc-status"};
      break;
  }
  try {
    const tervane::LogFormat format = tervane::LogFormat::FromProfile(tervane::LineList(profile));
    tervane::ReadContext context(format);
    tervane::LineFields fields;
    for (size_t i = first; i < lines.size(); ++i) {
      if (format.Read(lines[i], fields, context) != tervane::LineKind::kRequest) continue;
      // Touch every view: a view into freed or moved storage shows up here.
      size_t total = fields.date.size() + fields.time.size() + fields.client.size() + fields.method.size() +
                     fields.request.size() + fields.version.size() + fields.status.size();
      for (std::string_view v : {fields.date, fields.time, fields.client, fields.method, fields.request,
                                 fields.version, fields.status})
        for (char c : v) total += static_cast<unsigned char>(c);
      if (total == 1) return 0;
    }
    (void)tervane::LastFieldsDirective(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } catch (const tervane::Error&) {
  }
  return 0;
}
