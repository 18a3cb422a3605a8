// The Analysis window over a million alerts: what one change of the filter
// bar costs (filter, summary, table model reset, charts), a sort of the
// table by time and by request, and the allow-list pass when the window
// opens.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>

#include "MillionAlerts.h"
#include "ui/AnalysisModel.h"
#include "ui/AnalysisWindow.h"
#include "ui/UserDialogs.h"

namespace {

using namespace tervane;

ui::AnalysisWindow& Window() {
  static ui::QtUserDialogs dialogs;
  static ui::AnalysisWindow* window = [] {
    auto* w = new ui::AnalysisWindow("/nonexistent/", dialogs);
    w->SetAlerts(bench::MillionAlerts());
    w->show();
    QApplication::processEvents();
    return w;
  }();
  return *window;
}

void SetText(const char* field, const char* text) {
  auto* edit = Window().findChild<QLineEdit*>(QString::fromLatin1(field));
  const QSignalBlocker block(edit);
  edit->setText(QString::fromLatin1(text));
}

// One filter change as the operator makes it, until the window has painted.
void BM_WindowFilter(benchmark::State& state) {
  const char* texts[] = {"", "etc/passwd", "/app/12345/", "sql_injection"};
  const char* text = texts[state.range(0)];
  size_t shown = 0;
  for (auto _ : state) {
    SetText("filterText", text);
    Window().ApplyFilter();
    QApplication::processEvents();
    shown = static_cast<size_t>(Window().Model().rowCount());
    state.PauseTiming();
    SetText("filterText", "x");  // something else, so that each pass filters anew
    Window().ApplyFilter();
    state.ResumeTiming();
  }
  state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_WindowFilter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowFilterSourceAndTime(benchmark::State& state) {
  for (auto _ : state) {
    SetText("filterText", "");
    SetText("filterSource", "10.0.0.0/12");
    SetText("filterSince", "2026-10-02");
    SetText("filterUntil", "2026-10-03");
    Window().ApplyFilter();
    QApplication::processEvents();
  }
  state.counters["shown"] = Window().Model().rowCount();
  SetText("filterSource", "");
  SetText("filterSince", "");
  SetText("filterUntil", "");
  Window().ApplyFilter();
}
BENCHMARK(BM_WindowFilterSourceAndTime)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenWindow(benchmark::State& state) {
  for (auto _ : state) Window().SetAlerts(bench::MillionAlerts());
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ModelSort(benchmark::State& state) {
  ui::AnalysisModel& model = Window().Model();
  for (auto _ : state) model.sort(static_cast<int>(state.range(0)), Qt::DescendingOrder);
}
BENCHMARK(BM_ModelSort)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Window();  // made once, outside the timings
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
