// One scan through the desktop program's main window, timed, for
// bench/scan-speed: gui_scan_bench PROGRAM_DIR LOG [THREADS]
// (known signatures ticked, no reverse lookups, offscreen unless
// QT_QPA_PLATFORM says otherwise). Prints the seconds and the rows.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "signatures/ContainerStore.h"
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
    std::fprintf(stderr, "usage: gui_scan_bench PROGRAM_DIR LOG [THREADS]\n");
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  tervane::ui::SetUpApplication(app);
  std::string programDir = argv[1];
  if (programDir.back() != '/') programDir += '/';
  tervane::ContainerSignatureStore store(programDir);
  tervane::NoResolver resolver;
  Answers dialogs(QFile::decodeName(argv[2]));
  tervane::ui::Program program(programDir, store, resolver, dialogs);
  program.form1.show();
  program.form1.Open1Click();
  program.form1.findChild<QCheckBox*>("usevdb")->setChecked(true);
  if (argc > 3) program.form1.SetThreads(static_cast<unsigned>(std::atoi(argv[3])));
  const auto start = std::chrono::steady_clock::now();
  program.form1.Button1Click();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f s, %d rows\n", seconds, program.form1.Report().rowCount());
  return 0;
}
