// Cost of the deep checks per request, apart from the line checks: the
// normaliser alone, and the whole second stage (decoded known paths, decoded
// patterns, the shipped expression rules, the request shape) on requests of
// the kinds a log holds.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/DeepChecks.h"
#include "engine/RequestNormaliser.h"

namespace {

using namespace tervane;

std::vector<std::string> Requests() {
  const char* shapes[] = {"/static/app.%d.js",       "/api/v1/items/%d?fields=a,b&limit=20",
                          "/blog/2025/post-%d",      "/search?q=red+shoes+size+%d",
                          "/images/photo-%d.jpg",    "/?utm_source=news&utm_campaign=c%d",
                          "/wp-content/uploads/%d/", "/Product/Detail?ID=%d&Lang=EN",
                          "/index.php?page=%d%%2F2", "/?id=%d'+union+select+1,2--"};
  std::mt19937 random(5);
  std::vector<std::string> requests;
  char buffer[128];
  for (int i = 0; i < 4096; ++i) {
    std::snprintf(buffer, sizeof buffer, shapes[random() % 10], static_cast<int>(random() % 100000));
    requests.emplace_back(buffer);
  }
  return requests;
}

void BM_Normalise(benchmark::State& state) {
  const auto requests = Requests();
  RequestNormaliser normaliser;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(normaliser.Normalise(requests[i++ & 4095]).size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Normalise);

void BM_DeepChecks(benchmark::State& state) {
  LineList ruleLines;
  ruleLines.LoadFromFile(std::string(TERVANE_SOURCE_DIR) + "/data/signatures/patterns/expressions.txt");
  PathSet known;
  for (const char* path : {"/cgi-bin/phf", "/phpmyadmin/", "/.env", "/server-status", "/wp-config.php.bak"})
    known.Insert(path);
  const DeepChecks deep(known, LineList({"etc/passwd File", "< Cross_Site_Scripting_Attack"}),
                        ExpressionRules(ParseExpressionRules(ruleLines), ExpressionCacheDir()));
  const auto requests = Requests();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(deep.Check("\"GET", requests[i++ & 4095]).kind);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeepChecks);

}  // namespace

BENCHMARK_MAIN();
