#include "ui/Program.h"

#include <QApplication>

#include "ui/UiTexts.h"

namespace tervane::ui {

Program::Program(const std::string& programDir, SignatureStore& store, Resolver& resolver,
                 UserDialogs& dialogs)
    : form1(programDir, store, resolver, dialogs), form2(form1.Session().Sources(), dialogs), form3(dialogs) {
  form1.AttachWindows(&form2, &form3);
}

void SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
  // Where QSettings keeps the lookup settings.
  QApplication::setOrganizationName(QString::fromLatin1(kAppTitle));
  // Closing a secondary window only hides it; the main window decides when the program ends.
  app.setQuitOnLastWindowClosed(false);
  QFont font = QApplication::font();
  font.setPixelSize(11);
  QApplication::setFont(font);
}

}  // namespace tervane::ui
