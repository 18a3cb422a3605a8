// The analysis core over a million alerts: filters (free text, a source
// block, a status class), the summary, and the CSV and HTML reports (time
// and file size).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "MillionAlerts.h"
#include "report/AlertFilter.h"
#include "report/CsvExport.h"
#include "report/HtmlReport.h"
#include "report/Summary.h"

namespace {

using namespace tervane;
using tervane::bench::MillionAlerts;

void BM_FilterText(benchmark::State& state) {
  const report::AlertTable& table = MillionAlerts();
  report::AlertFilter filter;
  filter.text = "/app/12345/";
  for (auto _ : state)
    benchmark::DoNotOptimize(report::SelectRows(table, filter, static_cast<unsigned>(state.range(0))));
  state.counters["rows"] = static_cast<double>(table.Count());
}
BENCHMARK(BM_FilterText)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FilterSourceAndStatus(benchmark::State& state) {
  const report::AlertTable& table = MillionAlerts();
  report::AlertFilter filter;
  report::ParseSourceList("10.3.0.0/16,2001:db8::/64", filter);
  report::ParseStatusList("2xx,3xx", filter);
  size_t shown = 0;
  for (auto _ : state) shown = report::SelectRows(table, filter, 2).size();
  state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_FilterSourceAndStatus)->Unit(benchmark::kMillisecond);

void BM_Summary(benchmark::State& state) {
  const report::AlertTable& table = MillionAlerts();
  const std::vector<uint32_t> rows = report::SelectRows(table, {});
  for (auto _ : state) benchmark::DoNotOptimize(report::Summarize(table, rows));
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

// What --html does after the scan: the summary and the page, written whole.
void BM_HtmlReport(benchmark::State& state) {
  const report::AlertTable& table = MillionAlerts();
  const std::vector<uint32_t> rows = report::SelectRows(table, {});
  const std::string path = "/tmp/tervane-bench-report-" + std::to_string(getpid()) + ".html";
  for (auto _ : state) {
    report::Summary summary = report::Summarize(table, rows);
    report::WriteHtmlReport(path, table, rows, summary, {});
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  state.counters["MiB"] = static_cast<double>(std::ftell(f)) / (1 << 20);
  std::fclose(f);
  std::remove(path.c_str());
}
BENCHMARK(BM_HtmlReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvExport(benchmark::State& state) {
  const report::AlertTable& table = MillionAlerts();
  const std::vector<uint32_t> rows = report::SelectRows(table, {});
  const std::string path = "/tmp/tervane-bench-report-" + std::to_string(getpid()) + ".csv";
  for (auto _ : state) report::WriteCsv(path, table, rows);
  std::remove(path.c_str());
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
