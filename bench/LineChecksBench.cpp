// Throughput of the line checks on Combined log lines, with the shipped
// patterns (or ~1,000 made-up ones when the sources are absent) and ~20,000
// known paths. Lines come from the log named by TERVANE_BENCH_LOG, else from
// a small built-in generator.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/CheckedLines.h"
#include "engine/DeepChecks.h"
#include "engine/FieldToolkit.h"
#include "engine/LineChecks.h"

namespace {

using namespace tervane;

std::vector<std::string> ReadLines(const std::string& path, size_t limit) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; lines.size() < limit && std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> MadeUpLines(size_t count) {
  const char* paths[] = {"/",          "/index.php?id=",       "/static/app.",   "/api/v1/items?page=",
                         "/search?q=", "/wp-content/uploads/", "/product/",      "/blog/2025/post-",
                         "/login",     "/cart?item=",          "/images/photo-", "/?utm_source=news&id="};
  const char* attacks[] = {"/?id=1'+union+select+1,2--",
                           "/../../etc/passwd",
                           "/?q=<script>alert(1)</script>",
                           "/cgi-bin/phf",
                           "/.env",
                           "/?cmd=;cat+/etc/passwd"};
  std::mt19937 random(1);
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    std::string request = random() % 100 == 0 ? attacks[random() % 6]
                                              : paths[random() % 12] + std::to_string(random() % 100000);
    lines.push_back("203.0.113." + std::to_string(random() % 255) +
                    " - - [10/Oct/2026:13:55:36 +0000] \"GET " + request + " HTTP/1.1\" 200 " +
                    std::to_string(random() % 50000) +
                    " \"https://www.example.com/\" \"Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0\"");
  }
  return lines;
}

LineList EntryLines(const std::filesystem::path& dir) {
  LineList all;
  std::ifstream order(dir / "ORDER");
  for (std::string name; std::getline(order, name);) {
    if (name == "expressions.txt") continue;  // the deep checks' rules, not patterns
    LineList entry;
    if (std::filesystem::exists(dir / name)) entry.LoadFromFile((dir / name).string());
    all.AddAll(entry);
  }
  return all;
}

struct Fixture {
  LineList docs, patterns;
  PathSet known;
  std::vector<std::string> lines;
  size_t bytes = 0;

  Fixture() {
    const std::filesystem::path data = std::filesystem::path(TERVANE_SOURCE_DIR) / "data";
    patterns = EntryLines(data / "signatures" / "patterns");
    if (patterns.Count() < 100)
      for (int i = 0; i < 1000; ++i) patterns.Add("/p" + std::to_string(i * 7919) + "x Made_Up");
    patterns.Add("< Cross_Site_Scripting_Attack");
    patterns.Add("> Cross_Site_Scripting_Attack");
    LineList raw = EntryLines(data / "signatures" / "known");
    for (int i = 0; raw.Count() < 20000; ++i) raw.Add("/made/up/" + std::to_string(i) + ".cgi");
    for (const std::string& line : raw.Lines()) known.Insert(ExtractFieldView(line, ' ', 1));
    if (std::filesystem::exists(data / "Defdoc.cfg")) docs.LoadFromFile((data / "Defdoc.cfg").string());
    const char* log = std::getenv("TERVANE_BENCH_LOG");
    lines = log ? ReadLines(log, 200000) : MadeUpLines(200000);
    for (const std::string& line : lines) bytes += line.size() + 1;
  }
};

const Fixture& Data() {
  static const Fixture fixture;
  return fixture;
}

// The scan's own path: a block of log bytes split into lines and checked.
void CheckTheBlock(benchmark::State& state, const LineChecker& checker) {
  const Fixture& f = Data();
  FieldMap map;
  std::string bytes;
  for (const std::string& line : f.lines) bytes.append(line).append("\n");
  CheckedBlock block;
  size_t alerts = 0;
  for (auto _ : state) {
    CheckBlock(bytes, checker, map, block);
    alerts += block.alerts.size();
  }
  benchmark::DoNotOptimize(alerts);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.lines.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
  state.counters["alerts"] = static_cast<double>(block.alerts.size());
  state.counters["patterns"] = static_cast<double>(f.patterns.Count());
  state.counters["known"] = static_cast<double>(f.known.Size());
}

void BM_CheckLines(benchmark::State& state) {
  const Fixture& f = Data();
  CheckTheBlock(state, LineChecker(f.docs, f.known, f.patterns));
}
BENCHMARK(BM_CheckLines)->Unit(benchmark::kMillisecond);

// The same with the deep checks as the second stage, with the shipped
// expression rules.
void BM_CheckLinesDeep(benchmark::State& state) {
  const Fixture& f = Data();
  LineList ruleLines;
  ruleLines.LoadFromFile(std::string(TERVANE_SOURCE_DIR) + "/data/signatures/patterns/expressions.txt");
  const DeepChecks deep(f.known, f.patterns,
                        ExpressionRules(ParseExpressionRules(ruleLines), ExpressionCacheDir()));
  LineChecker checker(f.docs, f.known, f.patterns);
  checker.SetDeepChecks(&deep);
  CheckTheBlock(state, checker);
}
BENCHMARK(BM_CheckLinesDeep)->Unit(benchmark::kMillisecond);

// The pattern pass alone, with the first state.range(0) patterns.
void BM_PatternPass(benchmark::State& state) {
  const Fixture& f = Data();
  const size_t count = std::min<size_t>(f.patterns.Count(), static_cast<size_t>(state.range(0)));
  const LineList patterns(
      std::vector<std::string>(f.patterns.Lines().begin(), f.patterns.Lines().begin() + count));
  LineChecker checker(LineList(), PathSet(), patterns);
  std::vector<std::string_view> requests;
  size_t bytes = 0;
  for (const std::string& line : f.lines) {
    requests.push_back(LineField(line, 7));
    bytes += requests.back().size();
  }
  size_t alerts = 0;
  for (auto _ : state)
    for (std::string_view r : requests) alerts += checker.CheckRequest(r).Fires();
  benchmark::DoNotOptimize(alerts);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PatternPass)->Arg(100)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CompileSets(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    LineChecker checker(f.docs, f.known, f.patterns);
    benchmark::DoNotOptimize(&checker);
  }
}
BENCHMARK(BM_CompileSets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
