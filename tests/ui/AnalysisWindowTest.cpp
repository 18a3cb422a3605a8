// The Analysis window: its model under QAbstractItemModelTester, the filter
// bar, the exports, "Ignore this..." and the allow-list file, and the way in
// from the main window after a scan.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "../report/ReportFixture.h"
#include "UiTestSupport.h"
#include "ui/AnalysisModel.h"
#include "ui/AnalysisWindow.h"

using namespace tervane;
using tervane::uitest::FakeDialogs;
using tervane::uitest::TestProgram;

namespace {

// The displayed texts of one column from top to bottom, in the model's current sort order.
QStringList Column(const QAbstractItemModel& model, int column) {
  QStringList cells;
  for (int row = 0; row < model.rowCount(); ++row) cells << model.index(row, column).data().toString();
  return cells;
}

// A window over the fixture's alert table with its own program folder. The folder and the dialogs
// are declared before the window because it is built from them and must be destroyed first. The
// window already exists when Ignore.cfg is written, so the tests rely on the allow-list being read
// no earlier than SetAlerts.
struct Window {
  test::TempDir programDir;
  FakeDialogs dialogs;
  ui::AnalysisWindow window{programDir.Path(), dialogs};

  explicit Window(const std::string& allowList = "") {
    if (!allowList.empty()) programDir.Write("Ignore.cfg", allowList);
    window.SetAlerts(test::SmallAlertTable());
  }
  template <class T>
  T* Find(const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
  }
  int Rows() { return window.Model().rowCount(); }
  // Applies the filter at once, so the tests need not wait for the pause that follows typing.
  void Type(const char* field, const QString& text) {
    Find<QLineEdit>(field)->setText(text);
    window.ApplyFilter();
  }
};

}  // namespace

// Qt Test runs the private slots as test functions in the order declared. Each builds its own
// model or window, so no filter or allow-list rule carries over.
class AnalysisWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void modelSortsByTimeStatusAndText();
  void filterBarNarrowsTheRows();
  void exportsWriteTheShownRows();
  void ignoreThisWritesARuleAndHidesItsRows();
  void badAllowListIsReportedAndLeftOut();
  void opensFromTheMainWindowAfterAScan();
};

void AnalysisWindowTest::modelSortsByTimeStatusAndText() {
  const report::AlertTable table = test::SmallAlertTable();
  ui::AnalysisModel model(table);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  model.sort(0);  // sorting nothing does not fail, and the order stays for the rows to come
  // The numbers are rows of the alert table; the model's own rows are positions in the sorted
  // order. TableRow() leads from the second to the first.
  model.SetRows({0, 1, 2, 3, 4, 5, 6, 7});
  QCOMPARE(model.columnCount(), 6);
  QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QString("Log File"));
  QCOMPARE(model.TableRow(0), 6u);                     // no readable time: first when ascending
  // Starts on table row 6, at the top. When sort() reverses the order the model has to move
  // persistent indexes along, so this one must end at row 7 with the same address.
  QPersistentModelIndex followed = model.index(0, 1);  // 10.1.2.3
  model.sort(0, Qt::DescendingOrder);
  QCOMPARE(model.TableRow(0), 7u);
  QCOMPARE(model.TableRow(7), 6u);  // no readable time: last when descending
  QCOMPARE(followed.row(), 7);
  QCOMPARE(followed.data().toString(), QString("10.1.2.3"));
  model.sort(4);
  QCOMPARE(Column(model, 4).first(), QString("-"));  // no code, shown as written
  QCOMPARE(Column(model, 4).last(), QString("500 Internal Server Error"));
  model.sort(3);
  QCOMPARE(Column(model, 3).first(), QString("Buffer_Overflow_Attempt"));
  // A new selection keeps the sort.
  model.SetRows({0, 3, 7});
  QCOMPARE(Column(model, 3), QStringList({"Buffer_Overflow_Attempt", "Possible_Format_String_Attack",
                                          "Vulnerability_Scanning"}));
  // An invalid QVariant leaves the view's normal text colour.
  QCOMPARE(model.data(model.index(0, 4), Qt::ForegroundRole), QVariant());
  model.SetRows({1});
  QVERIFY(model.data(model.index(0, 4), Qt::ForegroundRole).isValid());  // 200: may have worked
}

void AnalysisWindowTest::filterBarNarrowsTheRows() {
  Window w;
  QCOMPARE(w.Rows(), 8);
  QCOMPARE(w.window.Model().TableRow(1), 1u);  // log order until a header is clicked
  QVERIFY(w.Find<QLabel>("countLabel")->text().startsWith("8 of 8 alerts shown; 3 answered 2xx/3xx"));
  // The export test types "admin" in lower case and gets the same three rows.
  w.Type("filterText", "ADMIN/");
  QCOMPARE(w.Rows(), 3);
  w.Type("filterText", "");
  auto* description = w.Find<QComboBox>("filterDescription");
  // Choosing an entry filters at once; no ApplyFilter call is needed, unlike with text set in the
  // line edits.
  description->setCurrentIndex(description->findText("Vulnerability_Scanning"));
  QCOMPARE(w.Rows(), 3);
  auto* status = w.Find<QComboBox>("filterStatus");
  status->setCurrentIndex(status->findText("5xx"));
  // The conditions combine: of the three rows with this description, one has a 5xx status.
  QCOMPARE(w.Rows(), 1);
  // Index 0 is the entry that does not filter. With the description open again, the status choice
  // gives the three rows that the count label reported as answered 2xx/3xx.
  description->setCurrentIndex(0);
  status->setCurrentIndex(status->findText("2xx or 3xx (may have worked)"));
  QCOMPARE(w.Rows(), 3);
  // The summary is computed over the shown rows, not over the eight loaded ones.
  QCOMPARE(w.window.CurrentSummary().total, 3u);
  status->setCurrentIndex(0);
  w.Type("filterSource", "192.0.2.0/24");
  QCOMPARE(w.Rows(), 4);
  w.Type("filterSince", "2026-10-10 21:00");
  w.Type("filterUntil", "2026-10-11");
  QCOMPARE(w.Rows(), 3);  // the untimed row drops out, 20:55 UTC is too early
  // A field that does not read is named and left out.
  w.Type("filterSince", "yesterday");
  // The other fields still apply. Only the row that the earlier start time had cut comes back, 3
  // to 4.
  QCOMPARE(w.Rows(), 4);
  QVERIFY(w.Find<QLabel>("countLabel")->text().contains("'yesterday' is not a date and time"));
  // Typing filters after a short pause, without Return.
  w.Find<QLineEdit>("filterSince")->clear();
  w.Find<QLineEdit>("filterSource")->setText("2001:db8::/32");
  // The filter runs from a timer here, so the check has to keep the event loop going and retry
  // until the count is right.
  QTRY_COMPARE(w.Rows(), 2);
}

void AnalysisWindowTest::exportsWriteTheShownRows() {
  Window w;
  w.Type("filterText", "admin");
  const std::string csv = w.programDir.File("out.csv"), html = w.programDir.File("out");
  // The fake dialogs hand out the answers in order: the CSV path to the first click, the HTML path
  // to the second.
  w.dialogs.saveAnswers = {QString::fromStdString(csv), QString::fromStdString(html)};
  QTest::mouseClick(w.Find<QPushButton>("exportCsv"), Qt::LeftButton);
  QTest::mouseClick(w.Find<QPushButton>("exportHtml"), Qt::LeftButton);
  QCOMPARE(w.dialogs.fileDialogs.at(0).defaultSuffix, QString("csv"));
  QCOMPARE(w.dialogs.fileDialogs.at(1).filter, QString("HTML report (*.html)|*.html|All files (*.*)|*.*"));
  const std::string bytes = test::ReadFile(csv);
  QCOMPARE(std::count(bytes.begin(), bytes.end(), '\n'), 4);  // header and three rows
  const std::string page = test::ReadFile(html + ".html");    // the default suffix was added
  QVERIFY(page.find("\"rows\":{\"n\":3") != std::string::npos);
  // A folder that cannot take the file: the error box, nothing else.
  w.dialogs.saveAnswers = {QString::fromStdString(w.programDir.File("none/out.csv"))};
  QTest::mouseClick(w.Find<QPushButton>("exportCsv"), Qt::LeftButton);
  QCOMPARE(
      w.dialogs.Texts("error"),
      QStringList({QString::fromStdString("Cannot create file " + w.programDir.File("none/out.csv") + ".")}));
}

void AnalysisWindowTest::ignoreThisWritesARuleAndHidesItsRows() {
  Window w;
  auto* table = w.Find<QTableView>("AnalysisTable");
  ui::IgnoreChoice asked;
  // Stands in for the dialog that asks what to ignore. It keeps the window's proposal for the
  // checks below and returns a wider rule: with path and description switched off, only the source
  // has to match.
  w.window.chooseIgnore = [&](QWidget*, const ui::IgnoreChoice& proposed) -> std::optional<ui::IgnoreChoice> {
    asked = proposed;
    ui::IgnoreChoice choice = proposed;
    choice.usePath = choice.useDescription = false;  // the whole source
    return choice;
  };
  QTest::mouseClick(w.Find<QPushButton>("ignoreRow"), Qt::LeftButton);  // nothing chosen yet
  // With no row selected the click gives a message and no rule.
  QCOMPARE(w.dialogs.Texts("message").size(), 1);
  table->selectRow(1);
  QTest::mouseClick(w.Find<QPushButton>("ignoreRow"), Qt::LeftButton);
  QCOMPARE(asked.source, std::string("192.0.2.7"));
  QCOMPARE(asked.path, std::string("/admin/login.php"));
  QCOMPARE(asked.description, std::string("SQL_Injection"));
  QCOMPARE(w.Rows(), 5);
  QCOMPARE(w.window.Suppressed(), 3u);
  QVERIFY(w.Find<QLabel>("countLabel")->text().contains("3 suppressed by the allow-list"));
  const std::string file = test::ReadFile(w.window.AllowListPath());
  // The line break in front shows that the rule starts a line of its own at the end of the file.
  QVERIFY(file.ends_with("\nsource 192.0.2.7\n"));
  // Cancelling writes nothing.
  w.window.chooseIgnore = [](QWidget*, const ui::IgnoreChoice&) { return std::optional<ui::IgnoreChoice>(); };
  table->selectRow(0);
  // An empty optional means the dialog was cancelled; the file must keep exactly the same bytes.
  w.window.IgnoreClick();
  QCOMPARE(test::ReadFile(w.window.AllowListPath()), file);
}

void AnalysisWindowTest::badAllowListIsReportedAndLeftOut() {
  // The first line is well formed and the second is not, hence ":2:" in the message. The window
  // still opens with its eight rows.
  Window w("path /healthz\nsource nowhere\n");
  QCOMPARE(w.Rows(), 8);
  QCOMPARE(w.dialogs.Texts("error").size(), 1);
  QVERIFY(
      w.dialogs.Texts("error")[0].endsWith("Ignore.cfg:2: 'nowhere' is not an address or address block."));
}

void AnalysisWindowTest::opensFromTheMainWindowAfterAScan() {
  TestProgram t;
  auto* analysis = t.Find<QAction>("Analysis1");
  QVERIFY(!analysis->isEnabled());
  // Three of the four lines are attacks; /index.html makes no alert. Table row 2 is therefore the
  // fourth line, with status 503.
  t.OpenLog("access.log", uitest::LogLine("192.0.2.1", "/a/cmd.exe", "200") +
                              uitest::LogLine("192.0.2.2", "/b/../etc", "404") +
                              uitest::LogLine("192.0.2.3", "/index.html", "200") +
                              uitest::LogLine("192.0.2.2", "/c/cmd.exe", "503"));
  t.Click("Button1");
  QVERIFY(analysis->isEnabled());
  analysis->trigger();
  ui::AnalysisWindow* window = t.Form1().Analysis();
  QVERIFY(window && window->isVisible());
  QCOMPARE(window->Model().rowCount(), 3);
  QCOMPARE(window->Table().Status(2), 503);
  QVERIFY(window->Table().Files()[0].ends_with("access.log"));
  // Of the three alerts, one was answered with success: /a/cmd.exe with 200. The 200 for
  // /index.html does not count, as it is no alert.
  QCOMPARE(window->CurrentSummary().answered.size(), size_t(1));
}

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc include after
// it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(AnalysisWindowTest)
#include "AnalysisWindowTest.moc"
