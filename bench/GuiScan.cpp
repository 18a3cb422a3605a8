// One scan through the desktop program's main window, timed, for
// bench/scan-speed and bench/dns-lookups:
//   gui_scan_bench PROGRAM_DIR LOG [THREADS] [--dns-server ADDR [--dns-timeout S]]
// (known signatures ticked, offscreen unless QT_QPA_PLATFORM says
// otherwise; reverse lookups only with --dns-server, in the background).
// Prints the seconds, the rows, and the longest time a window event waited
// during the scan (a zero timer notes when events run).
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "signatures/ContainerStore.h"
#include "ui/LookupSettings.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"
#include "ui/ReportModel.h"
#include "ui/UserDialogs.h"

namespace {

class Answers : public tervane::ui::QtUserDialogs {
 public:
  explicit Answers(QString log) : log_(std::move(log)) {}
  QString OpenFileName(QWidget*, const tervane::ui::FileDialogSpec&) override { return log_; }
  void ShowError(QWidget*, const QString&, const QString& text) override {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::exit(2);
  }

 private:
  QString log_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: gui_scan_bench PROGRAM_DIR LOG [THREADS] [--dns-server ADDR [--dns-timeout S]]\n");
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  tervane::ui::SetUpApplication(app);
  std::string programDir = argv[1];
  if (programDir.back() != '/') programDir += '/';
  unsigned threads = 0;
  tervane::ui::LookupSettings lookups;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dns-server" && i + 1 < argc)
      lookups.server = argv[++i];
    else if (arg == "--dns-timeout" && i + 1 < argc)
      lookups.timeoutSeconds = std::atof(argv[++i]);
    else
      threads = static_cast<unsigned>(std::atoi(argv[i]));
  }
  tervane::ContainerSignatureStore store(programDir);
  tervane::NoResolver resolver;
  Answers dialogs(QFile::decodeName(argv[2]));
  tervane::ui::Program program(programDir, store, resolver, dialogs);
  if (!lookups.server.empty()) program.form1.SetLookupSettings(lookups);
  program.form1.show();
  program.form1.Open1Click();
  program.form1.findChild<QCheckBox*>("usevdb")->setChecked(true);
  if (threads) program.form1.SetThreads(threads);

  using Clock = std::chrono::steady_clock;
  Clock::time_point last{};
  Clock::duration longestWait{};
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (last != Clock::time_point{}) longestWait = std::max(longestWait, now - last);
    last = now;
  });
  probe.start();
  const auto start = Clock::now();
  program.form1.Button1Click();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  probe.stop();
  std::printf("%.3f s, %d rows, %d sources, longest event wait %.1f ms\n", seconds,
              program.form1.Report().rowCount(), static_cast<int>(program.form1.Session().Sources().Count()),
              std::chrono::duration<double, std::milli>(longestWait).count());
  return 0;
}
