// Throughput of the format readers on one core: JSON lines (Caddy's access
// log shape), a Combined log through its format string, and the same log at
// bare positions (the scan's fast path). Bytes per second are the log's.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/LogFormat.h"

namespace {

using namespace tervane;

std::string Request(std::mt19937& random) {
  const char* paths[] = {"/",           "/index.php?id=",       "/static/app.", "/api/v1/items?page=",
                         "/search?q=",  "/wp-content/uploads/", "/product/",    "/login",
                         "/cart?item=", "/images/photo-"};
  return paths[random() % 10] + std::to_string(random() % 100000);
}

std::vector<std::string> CaddyLines(size_t count) {
  std::mt19937 random(1);
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i)
    lines.push_back(
        R"({"level":"info","ts":1646861401.5241024,"logger":"http.log.access.log0","msg":"handled request",)"
        R"("request":{"remote_ip":"192.0.2.)" +
        std::to_string(random() % 250 + 1) +
        R"(","remote_port":"41342","client_ip":"192.0.2.1","proto":"HTTP/2.0",)"
        R"("method":"GET","host":"www.example.com","uri":")" +
        Request(random) +
        R"(","headers":{"User-Agent":["Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0"],)"
        R"("Accept":["*/*"],"Accept-Encoding":["gzip, deflate, br"]},"tls":{"resumed":false,"version":772,)"
        R"("cipher_suite":4865,"proto":"h2","server_name":"www.example.com"}},"bytes_read":0,"user_id":"",)"
        R"("duration":0.000929675,"size":10900,"status":200,"resp_headers":{"Server":["Caddy"],)"
        R"("Content-Type":["text/html; charset=utf-8"]}})");
  return lines;
}

std::vector<std::string> CombinedLines(size_t count) {
  std::mt19937 random(2);
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i)
    lines.push_back(
        "192.0.2." + std::to_string(random() % 250 + 1) + " - - [10/Oct/2026:13:55:36 -0700] \"GET " +
        Request(random) +
        " HTTP/1.1\" 200 2326 \"https://www.example.com/start.html\" \"Mozilla/5.0 (X11; Linux x86_64; "
        "rv:128.0) Gecko/20100101 Firefox/128.0\"");
  return lines;
}

void ReadAll(benchmark::State& state, const LogFormat& format, const std::vector<std::string>& lines) {
  ReadContext context(format);
  LineFields fields;
  size_t bytes = 0, read = 0;
  for (const std::string& line : lines) bytes += line.size() + 1;
  for (auto _ : state) {
    for (const std::string& line : lines) read += format.Read(line, fields, context) == LineKind::kRequest;
    benchmark::DoNotOptimize(fields.request.data());
  }
  if (read != lines.size() * state.iterations()) state.SkipWithError("a line was not read");
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}

void BM_JsonLines(benchmark::State& state) {
  static const std::vector<std::string> lines = CaddyLines(20000);
  const LogFormat format = LogFormat::FromProfile(LineList(
      std::vector<std::string>{"json=yes", "ip=request.remote_ip", "time=ts", "method=request.method",
                               "request=request.uri", "version=request.proto", "status=status"}));
  ReadAll(state, format, lines);
}
BENCHMARK(BM_JsonLines);

void BM_CombinedFormatString(benchmark::State& state) {
  static const std::vector<std::string> lines = CombinedLines(20000);
  const LogFormat format = LogFormat::FromProfile(
      LineList(std::vector<std::string>{R"(format=%h %l %u %t "%r" %>s %b "%{Referer}i" "%{User-Agent}i")"}));
  ReadAll(state, format, lines);
}
BENCHMARK(BM_CombinedFormatString);

void BM_CombinedPositions(benchmark::State& state) {
  static const std::vector<std::string> lines = CombinedLines(20000);
  ReadAll(state, LogFormat::FromPositions(FieldMap::CommonLogFormat()), lines);
}
BENCHMARK(BM_CombinedPositions);

}  // namespace

BENCHMARK_MAIN();
