// Shared pieces of the desktop program's tests: dialogs that the test
// answers, and small helpers that drive the widgets over the shared scan
// doubles and program folder of support/.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ScanSession.h"
#include "engine/SourceRegistry.h"
#include "support/FakeScan.h"
#include "support/ProgramFolder.h"
#include "ui/Program.h"
#include "ui/UserDialogs.h"

class QHeaderView;
class QTableView;

namespace tervane::uitest {

// Answers every dialog from queues and records what was shown. An empty
// queue answers "cancel" (file dialogs) or No (questions).
class FakeDialogs : public ui::UserDialogs {
 public:
  struct Box {
    QString kind;  // "message", "error" or "question"
    QString caption;
    QString text;
  };

  std::deque<QString> openAnswers, saveAnswers;
  std::deque<bool> yesNoAnswers;
  std::vector<ui::FileDialogSpec> fileDialogs;  // every file dialog's settings, in order
  std::vector<Box> boxes;
  std::vector<QUrl> openedUrls;

  QString OpenFileName(QWidget*, const ui::FileDialogSpec& request) override;
  QString SaveFileName(QWidget*, const ui::FileDialogSpec& request) override;
  bool AskYesNo(QWidget*, const QString& caption, const QString& text) override;
  void ShowMessage(QWidget*, const QString& caption, const QString& text) override;
  void ShowError(QWidget*, const QString& caption, const QString& text) override;
  void OpenUrl(const QUrl& url) override { openedUrls.push_back(url); }

  QStringList Texts(const QString& kind) const;
};

// The test's own signature sets and host names (see support/FakeScan.h).
using FakeStore = test::ListStore;
using FakeResolver = test::TableResolver;
using test::ProgramFolder;

// One Common Log Format line with its CR LF.
std::string LogLine(const std::string& ip, const std::string& path, const std::string& status = "404",
                    const std::string& when = "[10/Oct/2024:13:55:36");

// The whole program on a test folder, the main window shown.
using Profiles = std::map<std::string, std::string>;

struct TestProgram {
  ProgramFolder folder;
  FakeDialogs dialogs;
  FakeStore store;
  FakeResolver resolver;
  std::unique_ptr<ui::Program> program;

  explicit TestProgram(const Profiles& profiles = {});
  ui::MainWindow& Form1() { return program->form1; }

  template <class T>
  T* Find(const char* objectName) {
    return Form1().findChild<T*>(QString::fromLatin1(objectName));
  }
  QString Text(const char* labelName);  // a QLabel's text
  QString Status(int panel);
  // Writes the log into the folder, chooses it with the Open tool button.
  std::string OpenLog(const std::string& name, const std::string& content);
  // Clicks a button as the operator does.
  void Click(const char* buttonName);
  // Clicks a report column's header.
  void ClickHeader(int column);
  // The cells of a report column, top to bottom.
  QStringList Column(int column);
};

}  // namespace tervane::uitest
