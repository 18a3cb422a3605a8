// The report model on its own: rows over the alert list, the sort rule and
// its order, rows that arrive after a sort.
#include <QAbstractItemModelTester>
#include <QTest>

#include "engine/AlertList.h"
#include "engine/Text.h"
#include "ui/ReportModel.h"
#include "ui/UserDialogs.h"

using namespace tervane;
using tervane::ui::ReportModel;

namespace {

// Address, path and status come back as columns 1, 2 and 4 of the model. The other fields are
// constant, so column 0 holds the same text in all rows, which the equal-cells case below depends
// on.
void AddAlert(AlertList& alerts, const std::string& ip, const std::string& path, const std::string& status) {
  alerts.Add("[01/Jan/2024:00:00:00", "+0000]", ip, "\"GET", path, "HTTP/1.1\"", "Test_Attack", status);
}

QStringList Column(const ReportModel& model, int column) {
  QStringList cells;
  for (int row = 0; row < model.rowCount(); ++row) cells << model.index(row, column).data().toString();
  return cells;
}

}  // namespace

// Qt Test runs the private slots one after another. The tests that need alerts build their own
// list and models, so no sort state carries over between them.
class ReportModelTest : public QObject {
  Q_OBJECT

 private slots:
  void columnClicksFollowTheDirectionRule();
  void sortOrderIsCaseInsensitiveText();
  void rowsAfterASortGoAtTheEnd();
  void clearingEmptiesTheReport();
  void precomputedOrderEqualsTheDirectOne();
  void dialogFiltersAndSuffixes();
};

void ReportModelTest::columnClicksFollowTheDirectionRule() {
  AlertList alerts;
  ReportModel model(alerts);
  // The tester follows the model's signals and turns a broken model contract, such as wrong row
  // insertion or layout signals, into a test failure. It is declared after the model, so it is
  // destroyed first.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  // An empty report sorts without failing, and the state still moves.
  model.ColumnClick(2);
  QCOMPARE(model.SortColumn(), 2);
  QVERIFY(model.SortAscending());

  // The values give a different ascending order for each sorted column: a, b, c by address, b, a,
  // c by path and b, c, a by status. A sort on the wrong column therefore shows up in the address
  // column.
  AddAlert(alerts, "b", "/1", "x");
  AddAlert(alerts, "c", "/3", "y");
  AddAlert(alerts, "a", "/2", "z");
  model.AppendNewAlerts();
  struct Click {
    int column;
    bool ascending;
    QStringList ips;
  };
  // The clicks build on each other, so their order matters. The click on the empty report left
  // column 2 ascending; clicking 2 again turns it descending, and moving to 1 stays descending
  // until 1 is clicked a second time.
  const Click clicks[] = {
      {2, false, {"c", "a", "b"}},  // same column as the empty sort: inverted
      {1, false, {"c", "b", "a"}},  // another column keeps the direction
      {1, true, {"a", "b", "c"}},  {4, true, {"b", "c", "a"}},
      {4, false, {"a", "c", "b"}}, {0, false, {"a", "c", "b"}},  // all equal: the order stays
  };
  for (const Click& click : clicks) {
    model.ColumnClick(click.column);
    QCOMPARE(model.SortColumn(), click.column);
    QCOMPARE(model.SortAscending(), click.ascending);
    QCOMPARE(Column(model, 1), click.ips);
  }
}

void ReportModelTest::sortOrderIsCaseInsensitiveText() {
  AlertList alerts;
  const std::vector<std::string> ips = {"10.0.0.9", "10.0.0.10", "B-Host",  "a-host",
                                        "b-host",   "",          "10.0.0.1"};
  for (const std::string& ip : ips) AddAlert(alerts, ip, "/", "");
  ReportModel model(alerts);
  model.AppendNewAlerts();
  model.Sort(1, true);
  QCOMPARE(Column(model, 1),
           QStringList({"", "10.0.0.1", "10.0.0.10", "10.0.0.9", "a-host", "B-Host", "b-host"}));
  // The row order agrees with the locale's case-insensitive comparison, and
  // equal-in-case cells compare equal.
  const QStringList sorted = Column(model, 1);
  for (int row = 0; row + 1 < sorted.size(); ++row)
    QVERIFY(CompareText(sorted[row].toStdString(), sorted[row + 1].toStdString()) <= 0);
  // Rows 5 and 6 are "B-Host" and "b-host", which differ only in case.
  QCOMPARE(CompareText(sorted[5].toStdString(), sorted[6].toStdString()), 0);
  // Descending is not the ascending list read backwards: "B-Host" was added before "b-host" and
  // stays ahead of it in both directions, because equal cells keep their order.
  model.Sort(1, false);
  QCOMPARE(Column(model, 1),
           QStringList({"B-Host", "b-host", "a-host", "10.0.0.9", "10.0.0.10", "10.0.0.1", ""}));
}

void ReportModelTest::rowsAfterASortGoAtTheEnd() {
  AlertList alerts;
  ReportModel model(alerts);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  for (const char* ip : {"c", "a", "b"}) AddAlert(alerts, ip, "/", "");
  model.AppendNewAlerts();
  model.ColumnClick(1);
  // "0" would sort first and "z" last, so finding both at the end in the order they were added
  // shows that appending does not sort again.
  for (const char* ip : {"0", "z"}) AddAlert(alerts, ip, "/", "");
  model.AppendNewAlerts();
  QCOMPARE(Column(model, 1), QStringList({"a", "b", "c", "0", "z"}));
  model.ColumnClick(1);  // the new rows take part in the next sort
  QCOMPARE(Column(model, 1), QStringList({"z", "c", "b", "a", "0"}));
}

void ReportModelTest::clearingEmptiesTheReport() {
  AlertList alerts;
  ReportModel model(alerts);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  AddAlert(alerts, "a", "/", "");
  model.AppendNewAlerts();
  model.ColumnClick(1);
  // The list is emptied first and the model reset after it, so that the model drops its rows for
  // alerts that are gone.
  alerts.Clear();
  model.Reset();
  QCOMPARE(model.rowCount(), 0);
  AddAlert(alerts, "q", "/", "");
  model.AppendNewAlerts();
  model.ColumnClick(1);
  // A single row reads the same in either direction, so this result does not depend on the sort
  // state after the reset.
  QCOMPARE(Column(model, 1), QStringList({"q"}));
}

void ReportModelTest::precomputedOrderEqualsTheDirectOne() {
  AlertList alerts;
  for (int i = 0; i < 5000; ++i)
    AddAlert(alerts, "10.0." + std::to_string(i % 77) + "." + std::to_string(i % 13),
             "/p" + std::to_string(i * 7919 % 5003), i % 3 ? "OK" : "Not Found");
  ReportModel direct(alerts), precomputed(alerts);
  direct.AppendNewAlerts();
  precomputed.AppendNewAlerts();
  // The keys are prepared in the background. The loop below waits for them while events keep
  // running; otherwise the clicks could come before the keys are ready.
  precomputed.PrecomputeSortKeys();
  while (!precomputed.SortKeysReady()) QTest::qWait(1);
  // Each click goes to another column than the one before, so the direction never flips. Both
  // models get the same clicks, since the order of tied rows depends on the earlier sorts.
  for (int column : {1, 2, 4, 2}) {
    direct.ColumnClick(column);
    precomputed.ColumnClick(column);
    QCOMPARE(Column(precomputed, column), Column(direct, column));
    // Paths are unique, so equal path columns mean the same row order throughout, including among
    // rows tied on address or status.
    QCOMPARE(Column(precomputed, 2), Column(direct, 2));
  }
  // Stopped before the list changes (as the main window does at Start), the
  // worker leaves nothing stale behind.
  precomputed.PrecomputeSortKeys();
  precomputed.StopPrecompute();
  // The model named direct is built on the same list and is not reset here, so it is not read
  // again below.
  alerts.Clear();
  precomputed.Reset();
  AddAlert(alerts, "b", "/", "");
  AddAlert(alerts, "a", "/", "");
  precomputed.AppendNewAlerts();
  precomputed.Sort(1, true);
  QCOMPARE(Column(precomputed, 1), QStringList({"a", "b"}));
}

void ReportModelTest::dialogFiltersAndSuffixes() {
  // The input alternates descriptions and patterns, separated by bars. Only the descriptions are
  // kept, and "(*.*)" in them becomes "(*)".
  QCOMPARE(ui::QtNameFilters("Web Server Log (*.log)|*.log|All files (*.*)|*.*"),
           QStringList({"Web Server Log (*.log)", "All files (*)"}));
  struct Case {
    const char* path;
    const char* result;
  };
  // Only a dot in the last path component counts as a suffix, so the one in "a.b" does not stop
  // ".txt" from being added. An empty path, the answer of a cancelled dialog, stays empty instead
  // of turning into ".txt".
  const Case cases[] = {
      {"/tmp/results", "/tmp/results.txt"},
      {"/tmp/results.log", "/tmp/results.log"},
      {"/tmp/a.b/results", "/tmp/a.b/results.txt"},
      {"", ""},
  };
  for (const Case& c : cases) QCOMPARE(ui::WithDefaultSuffix(c.path, "txt"), QString(c.result));
}

QTEST_MAIN(ReportModelTest)
#include "ReportModelTest.moc"
