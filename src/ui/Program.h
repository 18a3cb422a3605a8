// The program's three windows, created in the order of the program entry:
// the main window, then the sources and credits windows, hidden. main()
// and the tests build the program through this.
#pragma once

#include <string>

#include "ui/CreditsWindow.h"
#include "ui/MainWindow.h"
#include "ui/SourcesWindow.h"

class QApplication;

namespace tervane::ui {

class Program {
 public:
  // programDir ends in "/"; store, resolver and dialogs must outlive the program.
  Program(const std::string& programDir, SignatureStore& store, Resolver& resolver, UserDialogs& dialogs);

  MainWindow form1;
  SourcesWindow form2;
  CreditsWindow form3;
};

// The program's look: the application title "Tervane" (the caption of its
// boxes) and the platform's default font at 11 pixels, the size the window
// geometry was laid out for.
void SetUpApplication(QApplication& app);

}  // namespace tervane::ui
