// The report with a million rows: appending them to the model (with a view
// attached, as in the program), the first sort by a column (collation keys
// of the distinct cells), a toggle of the same column (ranks reused), the
// cells of one screenful, and a scroll-and-paint of the view.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/AlertList.h"
#include "engine/ScanSession.h"
#include "signatures/ContainerStore.h"
#include "ui/Program.h"
#include "ui/ReportModel.h"
#include "ui/UserDialogs.h"

using tervane::AlertList;
using tervane::ui::ReportModel;

namespace {

constexpr size_t kRows = 1'000'000;

// Alerts shaped like a busy server's: one second per few alerts, some
// thousands of addresses, mostly distinct requests, a few descriptions and
// status texts.
const AlertList& MillionAlerts() {
  static const AlertList alerts = [] {
    AlertList list;
    std::mt19937 random(7);
    const char* descriptions[] = {"Directory_Traversal",         "Command_Execution",      "SQL_Injection",
                                  "Cross_Site_Scripting_Attack", "Vulnerability_Scanning", "Buffer_Overflow"};
    const char* statuses[] = {"OK", "Not Found", "Forbidden", "Internal Server Error", "Moved Permanently"};
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    for (size_t i = 0; i < kRows; ++i) {
      const size_t second = i / 3;
      char date[40];
      snprintf(date, sizeof date, "[%02zu/%s/2024:%02zu:%02zu:%02zu", second / 86400 % 28 + 1,
               months[second / (86400 * 28) % 6], second / 3600 % 24, second / 60 % 60, second % 60);
      const uint32_t client = random() % 5000;
      const std::string ip = "10." + std::to_string(client >> 8) + "." + std::to_string(client & 255) + "." +
                             std::to_string(random() % 250 + 1);
      const std::string path = "/app/" + std::to_string(random() % 400000) +
                               "/index.php?id=" + std::to_string(i) + "&q=../../etc/passwd";
      list.Add(date, "+0000]", ip, "\"GET", path, "HTTP/1.1\"", descriptions[random() % 6],
               statuses[random() % 5]);
    }
    return list;
  }();
  return alerts;
}

std::unique_ptr<QTableView> AttachedView(ReportModel& model) {
  auto view = std::make_unique<QTableView>();
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(17);
  view->setModel(&model);
  view->resize(1000, 700);
  return view;
}

void BM_AppendMillionRows(benchmark::State& state) {
  const AlertList& alerts = MillionAlerts();
  for (auto _ : state) {
    ReportModel model(alerts);
    auto view = AttachedView(model);
    model.AppendNewAlerts();
    benchmark::DoNotOptimize(model.rowCount());
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kRows));
}
BENCHMARK(BM_AppendMillionRows)->Unit(benchmark::kMillisecond);

// The first click on a column before the worker has done it: collation
// keys of its cells, ranks, then the counting sort of the rows.
void BM_FirstSort(benchmark::State& state) {
  const AlertList& alerts = MillionAlerts();
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<ReportModel>(alerts);
    model->AppendNewAlerts();
    state.ResumeTiming();
    model->ColumnClick(column);
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSort)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// What the worker does after a scan: the order of all five columns, so that
// no first click waits (the time the worker takes, off the window's thread).
void BM_PrecomputeAllColumns(benchmark::State& state) {
  const AlertList& alerts = MillionAlerts();
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<ReportModel>(alerts);
    model->AppendNewAlerts();
    state.ResumeTiming();
    model->PrecomputeSortKeys();
    while (!model->SortKeysReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrecomputeAllColumns)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first click on a column once the worker is done.
void BM_FirstSortAfterPrecompute(benchmark::State& state) {
  const AlertList& alerts = MillionAlerts();
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<ReportModel>(alerts);
    model->AppendNewAlerts();
    model->PrecomputeSortKeys();
    while (!model->SortKeysReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.ResumeTiming();
    model->ColumnClick(column);
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSortAfterPrecompute)->Arg(2)->Unit(benchmark::kMillisecond);

// Clicking the sorted column again: the ranks are reused.
void BM_ToggleSort(benchmark::State& state) {
  const AlertList& alerts = MillionAlerts();
  ReportModel model(alerts);
  model.AppendNewAlerts();
  const int column = static_cast<int>(state.range(0));
  model.ColumnClick(column);
  for (auto _ : state) model.ColumnClick(column);
}
BENCHMARK(BM_ToggleSort)->Arg(2)->Unit(benchmark::kMillisecond);

// The cells of one screenful (45 rows x 5 columns) at a random place.
void BM_ScreenfulOfCells(benchmark::State& state) {
  const AlertList& alerts = MillionAlerts();
  ReportModel model(alerts);
  model.AppendNewAlerts();
  model.ColumnClick(2);
  std::mt19937 random(3);
  for (auto _ : state) {
    const int top = static_cast<int>(random() % (kRows - 45));
    for (int row = top; row < top + 45; ++row)
      for (int column = 0; column < ReportModel::kColumns; ++column)
        benchmark::DoNotOptimize(model.data(model.index(row, column)));
  }
}
BENCHMARK(BM_ScreenfulOfCells)->Unit(benchmark::kMicrosecond);

// Scrolling the view to a random place and painting it.
void BM_ScrollAndPaint(benchmark::State& state) {
  const AlertList& alerts = MillionAlerts();
  ReportModel model(alerts);
  model.AppendNewAlerts();
  model.ColumnClick(1);
  auto view = AttachedView(model);
  view->show();
  std::mt19937 random(5);
  for (auto _ : state) {
    view->scrollTo(model.index(static_cast<int>(random() % kRows), 0), QAbstractItemView::PositionAtTop);
    benchmark::DoNotOptimize(view->viewport()->grab());
  }
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMillisecond);

// ---- what the window costs a scan ----

// The program folder of the build (containers, Keys.cfg, Defdoc.cfg): bin/
// beside this program's bench/ folder.
std::string ProgramDir() {
  return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/../bin/";
}

// 300,000 Common Log Format lines, one in fifty an attack, from 200 addresses.
const std::string& ScanLog() {
  static const std::string path = [] {
    std::string file = "/tmp/tervane-report-bench.log";
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 300000; ++i) {
      out << "192.0.2." << (i % 200) << " - - [14/Dec/2026:10:" << (i / 6000 % 60) << ":" << (i / 100 % 60)
          << " +0000] \"GET " << (i % 50 == 0 ? "/cgi-bin/../../etc/passwd" : "/shop/item.php?id=") << i
          << " HTTP/1.1\" 200 " << (i % 9000) << "\r\n";
    }
    return file;
  }();
  return path;
}

class LogChooser : public tervane::ui::QtUserDialogs {
 public:
  QString OpenFileName(QWidget*, const tervane::ui::FileDialogSpec&) override {
    return QFile::decodeName(ScanLog().c_str());
  }
};

// The scan through the main window: throttled event pumping, rows in batches.
// max_event_gap_ms: the longest time a window event waited during the scans
// (a zero timer that notes when it runs: it runs whenever events run).
void BM_ScanThroughWindow(benchmark::State& state) {
  tervane::ContainerSignatureStore store(ProgramDir());
  tervane::NoResolver resolver;
  LogChooser dialogs;
  tervane::ui::Program program(ProgramDir(), store, resolver, dialogs);
  program.form1.show();
  program.form1.Open1Click();
  using Clock = std::chrono::steady_clock;
  Clock::time_point last{};
  Clock::duration maxGap{};
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (last != Clock::time_point{}) maxGap = std::max(maxGap, now - last);
    last = now;
  });
  for (auto _ : state) {
    probe.start();
    last = {};
    program.form1.Button1Click();
    probe.stop();
  }
  state.counters["rows"] = double(program.form1.Report().rowCount());
  state.counters["max_event_gap_ms"] = std::chrono::duration<double, std::milli>(maxGap).count();
  state.SetItemsProcessed(int64_t(state.iterations()) * 300000);
}
BENCHMARK(BM_ScanThroughWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scan with a sink that shows nothing: the core's own time.
void BM_ScanWithoutWindow(benchmark::State& state) {
  tervane::ContainerSignatureStore store(ProgramDir());
  tervane::NoResolver resolver;
  tervane::ScanSink sink;
  tervane::ScanSession session(sink, store, resolver);
  tervane::ScanRequest request;
  request.logPath = ScanLog();
  request.programFolder = ProgramDir();
  for (auto _ : state) session.Start(request);
  state.counters["rows"] = double(session.Alerts().Count());
  state.SetItemsProcessed(int64_t(state.iterations()) * 300000);
}
BENCHMARK(BM_ScanWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
