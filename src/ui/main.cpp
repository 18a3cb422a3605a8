// The program entry: the application, its title, the three windows (the
// sources and credits windows hidden), the main window maximized, and the
// event loop until the operator confirms quitting.
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <exception>

#include "engine/ProgramFolder.h"
#include "engine/SourceRegistry.h"
#include "signatures/ContainerStore.h"
#include "ui/Program.h"
#include "ui/UserDialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tervane::ui::SetUpApplication(app);

  std::string programDir;
  try {
    programDir = tervane::ProgramFolder();
  } catch (const std::exception&) {
    programDir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString() + "/";
  }

  tervane::ContainerSignatureStore store(programDir);
  tervane::SystemResolver resolver;
  tervane::ui::QtUserDialogs dialogs;
  tervane::ui::Program program(programDir, store, resolver, dialogs);
  QSettings settings;
  program.form1.SetLookupSettings(tervane::ui::LoadLookupSettings(settings));
  QObject::connect(&program.form1, &tervane::ui::MainWindow::lookupSettingsChanged, &app,
                   [&settings](const tervane::ui::LookupSettings& lookups) {
                     tervane::ui::SaveLookupSettings(settings, lookups);
                     settings.sync();
                   });
  QObject::connect(&program.form1, &tervane::ui::MainWindow::quitApproved, &app,
                   [] { QCoreApplication::exit(0); });
  program.form1.showMaximized();
  return app.exec();
}
