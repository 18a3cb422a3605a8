#include "UiTestSupport.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <thread>

#include "support/LogLines.h"

namespace tervane::uitest {

QString FakeDialogs::OpenFileName(QWidget*, const ui::FileDialogSpec& request) {
  fileDialogs.push_back(request);
  // An empty queue stands for a cancelled dialog. The request is recorded before this check, so
  // cancelled dialogs can be inspected as well.
  if (openAnswers.empty()) return {};
  QString answer = openAnswers.front();
  openAnswers.pop_front();
  return ui::WithDefaultSuffix(answer, request.defaultSuffix);
}

QString FakeDialogs::SaveFileName(QWidget*, const ui::FileDialogSpec& request) {
  fileDialogs.push_back(request);
  if (saveAnswers.empty()) return {};
  QString answer = saveAnswers.front();
  saveAnswers.pop_front();
  // Adds the suffix the request asks for when the answer has none: "ips" with "txt" becomes
  // "ips.txt".
  return ui::WithDefaultSuffix(answer, request.defaultSuffix);
}

bool FakeDialogs::AskYesNo(QWidget*, const QString& caption, const QString& text) {
  boxes.push_back({"question", caption, text});
  // Without a queued answer the reply is No, so a test must queue true for a path that needs
  // consent.
  if (yesNoAnswers.empty()) return false;
  bool answer = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return answer;
}

void FakeDialogs::ShowMessage(QWidget*, const QString& caption, const QString& text) {
  boxes.push_back({"message", caption, text});
}

void FakeDialogs::ShowError(QWidget*, const QString& caption, const QString& text) {
  boxes.push_back({"error", caption, text});
}

QStringList FakeDialogs::Texts(const QString& kind) const {
  QStringList texts;
  for (const Box& box : boxes)
    if (box.kind == kind) texts << box.text;
  return texts;
}

std::string LogLine(const std::string& ip, const std::string& path, const std::string& status,
                    const std::string& when) {
  // The zone and closing bracket are added here, so the time passed in must come without them. The
  // line ends in CR LF, which lets calls be joined into a whole log.
  return test::Clf(ip, path, status, when + " +0000]") + "\r\n";
}

namespace {

// Builds the content in a function so that the folder can be initialized with it before the
// constructor body runs.
test::ProgramFolderContent WithProfiles(const Profiles& profiles) {
  test::ProgramFolderContent content;
  content.defdoc = "index.html\r\n";
  content.profiles = profiles;
  return content;
}

}  // namespace

TestProgram::TestProgram(const Profiles& profiles) : folder(WithProfiles(profiles)) {
  store.patterns = {"cmd.exe Command_Execution", "../ Directory_Traversal"};
  store.knownPaths = {"/cgi-bin/phf"};
  store.statusTexts = {"200=OK", "404=Not Found"};
  store.builtInLines = false;
  // Built only after the store is filled and the folder exists, as it receives both. Form1() is
  // used only from here on.
  program = std::make_unique<ui::Program>(folder.Path(), store, resolver, dialogs);
  Form1().show();
  if (!QTest::qWaitForWindowExposed(&Form1())) qWarning("main window not exposed");
}

QString TestProgram::Text(const char* labelName) {
  if (auto* label = Form1().findChild<QLabel*>(QString::fromLatin1(labelName))) return label->text();
  // A missing label gives a marker text instead of a null dereference, so the comparison in the
  // test fails and shows the name.
  return QStringLiteral("<no label %1>").arg(QString::fromLatin1(labelName));
}

QString TestProgram::Status(int panel) { return Text(panel == 0 ? "StatusPanel0" : "StatusPanel1"); }

std::string TestProgram::OpenLog(const std::string& name, const std::string& content) {
  std::string path = folder.Write(name, content);
  // The answer must be queued before the click, which asks for it at once. A name without a suffix
  // may get the dialog's default one and then differ from the file written here.
  dialogs.openAnswers.push_back(QString::fromStdString(path));
  Click("rxopen");
  return path;
}

void TestProgram::Click(const char* buttonName) {
  auto* button = Form1().findChild<QAbstractButton*>(QString::fromLatin1(buttonName));
  // By default a failed check returns from this helper only: the test is marked as failed, but its
  // remaining lines still run.
  QVERIFY2(button, buttonName);
  QTest::mouseClick(button, Qt::LeftButton);
}

void TestProgram::ClickHeader(int column) {
  auto* view = Find<QTableView>("ListView1");
  QHeaderView* header = view->horizontalHeader();
  // Aims at the middle of the section, away from the edges where a drag would resize it. The
  // position is relative to the viewport and includes scrolling, so the column has to be in view.
  QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QStringList TestProgram::Column(int column) {
  // Reads the model behind the view, so the cells come in the current row order, after any sort.
  QAbstractItemModel* model = Find<QTableView>("ListView1")->model();
  QStringList cells;
  for (int row = 0; row < model->rowCount(); ++row) cells << model->index(row, column).data().toString();
  return cells;
}

}  // namespace tervane::uitest
