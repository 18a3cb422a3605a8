// The credits window (Form3): name, version, description and the authors'
// mail link.
#pragma once

#include "ui/SmallWindow.h"

class QLabel;
class QPushButton;

namespace tervane::ui {

class UserDialogs;

class CreditsWindow : public SmallWindow {
  Q_OBJECT

 public:
  explicit CreditsWindow(UserDialogs& dialogs, QWidget* parent = nullptr);

  // closeb: hides the window.
  void closebClick();
  // Label4: opens the mail link; the outcome is ignored.
  void Label4Click();

  QLabel* Label4 = nullptr;
  QPushButton* closeb = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  UserDialogs& dialogs_;
};

}  // namespace tervane::ui
