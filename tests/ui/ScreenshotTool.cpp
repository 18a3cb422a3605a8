// Takes the README's screenshots: the three windows after a scan of a log.
//   ui_screenshots PROGRAM_DIR LOG OUT_DIR
// PROGRAM_DIR holds the containers, Keys.cfg, Defdoc.cfg and Conf/ (e.g.
// build/bin). Run it under xvfb-run so that the windows get a real screen:
//   xvfb-run -s "-screen 0 1280x900x24" build/tests/ui_screenshots build/bin data/samples/access.log
//   docs/screenshots
// Writes main.png, sources.png, credits.png and analysis.png. Reverse lookups are answered
// from a small table, so the pictures don't depend on the network.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>

#include "UiTestSupport.h"
#include "signatures/ContainerStore.h"
#include "ui/AnalysisWindow.h"

using namespace tervane;

namespace {

bool Save(QWidget& window, const QString& path) {
  QTest::qWait(200);
  const bool ok = window.grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: ui_screenshots PROGRAM_DIR LOG OUT_DIR\n");
    return 2;
  }
  ui::SetUpApplication(app);
  std::string programDir = argv[1];
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  const QString out = QString::fromLocal8Bit(argv[3]) + "/";

  ContainerSignatureStore store(programDir);
  uitest::FakeResolver resolver;
  resolver.names = {{"10.105.28.36", "probe-36.example.net"}, {"10.13.37.8", "scanner.example.org"}};
  uitest::FakeDialogs dialogs;
  ui::Program program(programDir, store, resolver, dialogs);
  program.form1.resize(1000, 620);
  program.form1.show();
  if (!QTest::qWaitForWindowExposed(&program.form1)) std::fprintf(stderr, "main window not exposed\n");

  dialogs.openAnswers.push_back(QString::fromLocal8Bit(argv[2]));
  QTest::mouseClick(program.form1.findChild<QToolButton*>("rxopen"), Qt::LeftButton);
  QTest::mouseClick(program.form1.findChild<QCheckBox*>("usevdb"), Qt::LeftButton);
  QTest::mouseClick(program.form1.findChild<QPushButton*>("Button1"), Qt::LeftButton);
  for (const auto& box : dialogs.boxes) std::fprintf(stderr, "box: %s\n", qPrintable(box.text));

  bool ok = Save(program.form1, out + "main.png");
  program.form1.rxipdsClick();
  ok = Save(program.form2, out + "sources.png") && ok;
  program.form1.findChild<QAction*>("Credits1")->trigger();
  ok = Save(program.form3, out + "credits.png") && ok;
  program.form3.hide();
  program.form1.findChild<QAction*>("Analysis1")->trigger();
  if (ui::AnalysisWindow* analysis = program.form1.Analysis()) {
    analysis->resize(1200, 820);
    if (!QTest::qWaitForWindowExposed(analysis)) std::fprintf(stderr, "analysis window not exposed\n");
    ok = Save(*analysis, out + "analysis.png") && ok;
  } else {
    ok = false;
  }
  return ok ? 0 : 1;
}
