// The main window driven as an operator drives it: clicks on its buttons,
// menu items and column headers, with the dialogs answered by the test.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "UiTestSupport.h"
#include "signatures/ContainerStore.h"
#include "support/TempDir.h"
#include "ui/ReportModel.h"

using namespace tervane;
using namespace tervane::uitest;

namespace {

// Three attacks from two addresses among seven lines.
std::string SampleLog() {
  // The /cgi-bin/phf line becomes an alert only with known signatures ticked; the scan then gives
  // four rows instead of three.
  return LogLine("9.1.1.1", "/index.html", "200") + LogLine("10.0.0.5", "/scripts/cmd.exe", "404") +
         LogLine("9.1.1.1", "/about.html", "200") + LogLine("9.1.1.1", "/../../etc/passwd", "200") +
         LogLine("10.0.0.5", "/cgi-bin/phf", "404") + LogLine("9.1.1.1", "/news.html", "200") +
         LogLine("10.0.0.5", "/shop/cmd.exe", "200");
}

// A log long enough to stop or close in the middle: every line an attack,
// each from its own address, with a resolver that takes its time.
std::string LongLog(int lines) {
  std::string log;
  for (int i = 0; i < lines; ++i)
    log += LogLine("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250), "/x/cmd.exe");
  return log;
}

// Runs action once, inside the running scan's event pumping, as soon as
// Stop is enabled and the report has rows.
void DuringScan(TestProgram& t, std::function<void()> action) {
  // The click on Start does not return until the scan is over, so the action has to come from an
  // event handled inside the scan. A timer with interval 0 fires whenever events are pumped, and
  // it does nothing until the scan has made 20 rows. The lambda refers to the test program, which
  // must outlive the timer; the window as parent sees to the timer's end.
  auto* timer = new QTimer(&t.Form1());
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, timer, [&t, timer, action] {
    if (!t.Find<QPushButton>("Button2")->isEnabled() || t.Form1().Report().rowCount() < 20) return;
    // Stopped before the action runs, so that an action which handles events itself cannot be
    // started a second time.
    timer->stop();
    action();
  });
  timer->start();
}

// True when the controls for opening, saving, starting and choosing a format are usable and Stop
// is not, which is the state before and after a scan with a log loaded.
bool IdleControls(TestProgram& t) {
  return t.Find<QPushButton>("Button1")->isEnabled() && !t.Find<QPushButton>("Button2")->isEnabled() &&
         t.Find<QToolButton>("rxopen")->isEnabled() && t.Find<QToolButton>("rxsave")->isEnabled() &&
         t.Find<QToolButton>("rxipds")->isEnabled() && t.Find<QCheckBox>("usevdb")->isEnabled() &&
         t.Find<QComboBox>("ComboBox1")->isEnabled() && t.Find<QLabel>("Label2")->isEnabled() &&
         t.Find<QAction>("Log1Action")->isEnabled();
}

}  // namespace

// Each slot is a test with its own program, except errorsAreShownInTheErrorBox_data: Qt Test pairs
// it by its name with the slot after it and runs that one once for each data row.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsIdleWithItsLayout();
  void openStartShowsRowsSourcesAndCounter();
  void cancelledOpenChangesNothing();
  void knownSignaturesOnlyWhenTicked();
  void stopDuringScanKeepsRowsAndLeavesTheLineUnchecked();
  void formatErrorShowsTheBoxAndCancels();
  void errorsAreShownInTheErrorBox_data();
  void errorsAreShownInTheErrorBox();
  void profileChoiceLoadsThePositions();
  void fallbackToTheDefaultFormatShowsInTheChoice();
  void autoDetectPicksTheFormatAndSaysWhich();
  void sortTogglesAcrossColumns();
  void sortDuringScanKeepsNewRowsAtTheEnd();
  void saveResultsWritesAlertOrder();
  void quitAsksFirst();
  void quitDuringScanWaitsForTheScan();
  void scansWithTheShippedContainers();
};

void MainWindowTest::startsIdleWithItsLayout() {
  TestProgram t;
  QCOMPARE(t.Form1().windowTitle(), QString("Tervane"));
  QCOMPARE(t.Status(0), QString("Attemped Attacks: 0"));
  QCOMPARE(t.Status(1), QString("Ready to scan."));
  QCOMPARE(t.Text("Line"), QString());
  QCOMPARE(t.Text("Filelabel"), QString("Log File:"));
  QCOMPARE(t.Text("logfmt"), QString("Common Log Format"));
  QVERIFY(!t.Find<QPushButton>("Button1")->isEnabled());
  QVERIFY(!t.Find<QPushButton>("Button2")->isEnabled());
  QCOMPARE(t.Find<QPushButton>("Button1")->text(), QString("&Start"));
  QCOMPARE(t.Find<QPushButton>("Button2")->text(), QString("St&op"));
  QCOMPARE(t.Find<QCheckBox>("usevdb")->text(), QString("&Use Known Attack Signatures"));
  QVERIFY(!t.Find<QCheckBox>("usevdb")->isChecked());
  QCOMPARE(t.Find<QComboBox>("ComboBox1")->currentText(), QString("Common Log Format"));
  QCOMPARE(t.Find<QProgressBar>("ProgressBar1")->value(), 0);
  QVERIFY(!t.program->form2.isVisible());
  QVERIFY(!t.program->form3.isVisible());

  QStringList menu;
  for (const char* name : {"Open1", "SaveAs1", "Exit1", "Credits1"}) menu << t.Find<QAction>(name)->text();
  QCOMPARE(menu, QStringList({"&Open...", "&Save Results As...", "&Exit", "&Credits"}));

  auto* view = t.Find<QTableView>("ListView1");
  QStringList headers;
  QList<int> widths;
  for (int c = 0; c < 5; ++c) {
    headers << view->model()->headerData(c, Qt::Horizontal).toString();
    widths << view->columnWidth(c);
  }
  QCOMPARE(headers, QStringList({"Date / Time", "Intruder IP", "Request", "Attack Description", "Status"}));
  QCOMPARE(widths, QList<int>({160, 100, 200, 160, 120}));
  QCOMPARE(t.Find<QLabel>("StatusPanel0")->width(), 150);

  // Nothing has the keyboard focus; Tab runs Stop, Start, the format choice,
  // the check box, the report, skipping what is disabled.
  QWidget* focus = t.Form1().focusWidget();
  // Qt may give the focus to no widget or to the panel; both mean that no control takes keys yet.
  QVERIFY(focus == nullptr || focus->objectName() == "Panel1");
  t.Find<QPushButton>("Button1")->setEnabled(true);
  t.Find<QPushButton>("Button2")->setEnabled(true);
  QStringList chain;
  QWidget* w = t.Find<QPushButton>("Button2");
  // The focus chain is a ring, so the walk can begin at Stop. The loop step moves off the widget
  // just recorded before the inner loop looks for the next one.
  for (int i = 0; i < 5; ++i, w = w->nextInFocusChain()) {
    // Skip what takes no Tab focus, and the combo box's own line edit.
    while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() ||
           w->parentWidget()->objectName() == "ComboBox1")
      w = w->nextInFocusChain();
    chain << w->objectName();
  }
  QCOMPARE(chain, QStringList({"Button2", "Button1", "ComboBox1", "usevdb", "ListView1"}));
}

void MainWindowTest::openStartShowsRowsSourcesAndCounter() {
  TestProgram t;
  t.resolver.names["10.0.0.5"] = "scanner.example.net";
  const std::string log = t.OpenLog("access.log", SampleLog());
  // The label shows the file's name without its folder, in capitals.
  QCOMPARE(t.Text("Filelabel"), QString("Log File: ACCESS.LOG"));
  QVERIFY(t.Find<QPushButton>("Button1")->isEnabled());
  QCOMPARE(t.dialogs.fileDialogs.back().filter, QString("Web Server Log (*.log)|*.log|All files (*.*)|*.*"));
  QCOMPARE(t.dialogs.fileDialogs.back().defaultSuffix, QString("log"));

  t.Click("Button1");
  QCOMPARE(t.Status(1), QString("Completed."));
  QCOMPARE(t.Status(0), QString("Attemped Attacks: 3"));
  QCOMPARE(t.Text("Line"), QString("Line 7 of 7"));
  // Progress counts the lines read, not the alerts, and so ends at 7 for a log of seven lines.
  QCOMPARE(t.Find<QProgressBar>("ProgressBar1")->value(), 7);
  QCOMPARE(t.Column(1), QStringList({"10.0.0.5", "9.1.1.1", "10.0.0.5"}));
  QCOMPARE(t.Column(2),
           QStringList({"\"GET /scripts/cmd.exe HTTP/1.1\"", "\"GET /../../etc/passwd HTTP/1.1\"",
                        "\"GET /shop/cmd.exe HTTP/1.1\""}));
  QCOMPARE(t.Column(3), QStringList({"Command_Execution", "Directory_Traversal", "Command_Execution"}));
  // The column shows the text that belongs to the code, "Not Found" for 404, and not the number.
  QCOMPARE(t.Column(4), QStringList({"Not Found", "OK", "OK"}));
  QVERIFY(IdleControls(t));

  // The sources window comes up with the addresses in text order.
  QVERIFY(t.program->form2.isVisible());
  QVERIFY(!t.program->form3.isVisible());
  QListWidget* list = t.program->form2.ListBox1;
  QCOMPARE(list->count(), 2);
  QCOMPARE(list->item(0)->text(), QString("10.0.0.5 - scanner.example.net"));
  QCOMPARE(list->item(1)->text(), QString("9.1.1.1"));
  QCOMPARE(t.program->form2.iplab->text(), QString("2 IP address(es)"));

  // A second Start begins from empty lists and counts again.
  t.Click("Button1");
  // Three and not six: Start clears the report and the sources before it reads the log again.
  QCOMPARE(t.Form1().Report().rowCount(), 3);
  QCOMPARE(list->count(), 2);
  QCOMPARE(t.Status(0), QString("Attemped Attacks: 3"));
}

void MainWindowTest::cancelledOpenChangesNothing() {
  TestProgram t;
  t.Click("rxopen");  // no answer queued: the operator cancels
  QVERIFY(!t.Find<QPushButton>("Button1")->isEnabled());
  QCOMPARE(t.Text("Filelabel"), QString("Log File:"));

  t.OpenLog("first.log", SampleLog());
  t.Find<QAction>("Open1")->trigger();  // cancelled again
  QCOMPARE(t.Text("Filelabel"), QString("Log File: FIRST.LOG"));
  // A cancelled dialog leaves the earlier log loaded and ready to start.
  QVERIFY(t.Form1().LogFileName().endsWith("first.log"));
  QVERIFY(t.Find<QPushButton>("Button1")->isEnabled());
}

void MainWindowTest::knownSignaturesOnlyWhenTicked() {
  TestProgram t;
  t.OpenLog("access.log", SampleLog());
  t.Click("Button1");
  // The log and the program are the same for both scans, so the check box alone makes the
  // difference.
  QVERIFY(!t.Column(3).contains("Vulnerability_Scanning"));
  t.Click("usevdb");
  t.Click("Button1");
  // The extra row is third because rows follow the log: the /cgi-bin/phf line lies between the
  // traversal and the second cmd.exe.
  QCOMPARE(t.Column(3), QStringList({"Command_Execution", "Directory_Traversal", "Vulnerability_Scanning",
                                     "Command_Execution"}));
}

void MainWindowTest::stopDuringScanKeepsRowsAndLeavesTheLineUnchecked() {
  TestProgram t;
  // Keeps the scan going long enough to be interrupted: 3000 different addresses at 300
  // microseconds a lookup come to about 0.9 seconds or more.
  t.resolver.delayMicroseconds = 300;
  t.OpenLog("long.log", LongLog(3000));
  // Must be set up before the click on Start, which returns only when the scan has ended.
  DuringScan(t, [&t] { t.Click("Button2"); });
  t.Click("Button1");

  QCOMPARE(t.Status(1), QString("Canceled."));
  // Every line is an attack: the line whose pumping handled Stop is counted
  // by the label but made no row.
  const QString line = t.Text("Line");
  QVERIFY2(line.startsWith("Line ") && line.endsWith(" of 3000"), qPrintable(line));
  const int position = line.section(' ', 1, 1).toInt();
  const int rows = t.Form1().Report().rowCount();
  // At least 20 because the action waits for that many rows; fewer than 3000 shows that the scan
  // really was cut short.
  QVERIFY(rows >= 20 && rows < 3000);
  QCOMPARE(position, rows + 1);
  QCOMPARE(int(t.Form1().Session().Alerts().Count()), rows);
  QCOMPARE(t.Status(0), QString("Attemped Attacks: %1").arg(rows));
  QVERIFY(IdleControls(t));
  QVERIFY(t.program->form2.isVisible());
  // Every line has its own address, so the sources window holds as many entries as the report has
  // rows.
  QCOMPARE(t.program->form2.ListBox1->count(), rows);
}

void MainWindowTest::formatErrorShowsTheBoxAndCancels() {
  TestProgram t;
  std::string log;
  // The first field is no address, though the request would be an attack. That no row appears
  // shows the format is judged before lines are checked.
  for (int i = 0; i < 8; ++i) log += "not-an-address - - [x +0000] \"GET /cmd.exe HTTP/1.1\" 404 0\r\n";
  t.OpenLog("odd.log", log);
  t.Click("Button1");
  // A wrong format comes as a plain message, not in the error box used for exceptions such as a
  // missing file.
  QCOMPARE(t.dialogs.Texts("message"), QStringList({"Error: Incorrect Log File Format."}));
  QCOMPARE(t.dialogs.boxes.front().caption, QString("Tervane"));
  QCOMPARE(t.Status(1), QString("Canceled."));
  QCOMPARE(t.Text("Line"), QString());  // no line was read
  QCOMPARE(t.Form1().Report().rowCount(), 0);
  QVERIFY(IdleControls(t));
}

void MainWindowTest::errorsAreShownInTheErrorBox_data() {
  // The first column selects the branch that provokes the error, the second is the text the box
  // must show.
  QTest::addColumn<QString>("what");
  QTest::addColumn<QString>("expected");  // %1: the program folder
  QTest::newRow("missing log") << "missing-log"
                               << "File not found.";
  QTest::newRow("missing Defdoc.cfg") << "no-defdoc"
                                      << "Cannot open file %1Defdoc.cfg.";
  QTest::newRow("bad profile") << "bad-profile"
                               << "'x' is not a valid integer value.";
  QTest::newRow("results not writable") << "save-results"
                                        << "Cannot create file %1no/such/folder/r.txt.";
  QTest::newRow("sources not writable") << "save-sources"
                                        << "Cannot create file %1no/such/folder/s.txt.";
}

void MainWindowTest::errorsAreShownInTheErrorBox() {
  QFETCH(QString, what);
  QFETCH(QString, expected);
  // The broken profile exists in all rows, yet only "bad profile" reports it: a profile is read
  // when it is chosen, not when the program starts.
  TestProgram t(Profiles{{"Broken", "date=x\r\n"}});
  const QString dir = QString::fromStdString(t.folder.Path());
  if (what == "missing-log") {
    t.dialogs.openAnswers.push_back(dir + "absent.log");
    t.Click("rxopen");
    t.Click("Button1");
  } else if (what == "no-defdoc") {
    // Removed after the program was built, so the error has to come from opening the log or from
    // the scan.
    QFile::remove(dir + "Defdoc.cfg");
    t.OpenLog("access.log", SampleLog());
    t.Click("Button1");
  } else if (what == "bad-profile") {
    auto* box = t.Find<QComboBox>("ComboBox1");
    box->setFocus();
    // Down in the focused box selects the first entry, which is "Broken", and so loads it.
    QTest::keyClick(box, Qt::Key_Down);
  } else if (what == "save-results") {
    t.dialogs.saveAnswers.push_back(dir + "no/such/folder/r.txt");
    t.Click("rxsave");
  } else if (what == "save-sources") {
    // The sources window has to be shown first, since its own button starts the saving.
    t.Click("rxipds");
    t.dialogs.saveAnswers.push_back(dir + "no/such/folder/s.txt");
    QTest::mouseClick(t.program->form2.ipsave, Qt::LeftButton);
    QVERIFY(t.program->form2.isVisible());  // the window stays open
  }
  // Exactly one error is expected. replace() leaves the texts without a %1 alone, whereas arg()
  // would print a warning for them.
  QCOMPARE(t.dialogs.Texts("error"), QStringList({QString(expected).replace("%1", dir)}));
  QCOMPARE(t.dialogs.boxes.back().caption, QString("Tervane"));
  QVERIFY(t.Form1().isVisible());  // no error ends the program
}

void MainWindowTest::profileChoiceLoadsThePositions() {
  // "Shifted" puts the address in field 2; "Empty" has no file directly in Conf.
  TestProgram t(
      Profiles{{"Shifted", "date=5\r\ntime=6\r\nip=2\r\nmethod=7\r\nrequest=8\r\nversion=9\r\nstatus=10\r\n"},
               {"sub/Empty", "ip=3\r\n"}});
  auto* box = t.Find<QComboBox>("ComboBox1");
  QCOMPARE(box->count(), 3);
  QCOMPARE(box->itemText(0), QString("Shifted"));
  // Listed by its bare name although its file lies in Conf/sub; choosing it later finds nothing to
  // load.
  QCOMPARE(box->itemText(1), QString("Empty"));
  QCOMPARE(box->itemText(2), QString("Auto-detect"));

  box->setFocus();
  // The box starts with a text that is none of its entries, so the first Down reaches entry 0.
  QTest::keyClick(box, Qt::Key_Down);
  const ui::MainWindow& form1 = t.Form1();
  QCOMPARE(form1.FormatName(), std::string("Shifted"));
  QCOMPARE(t.Text("logfmt"), QString("Shifted"));
  QCOMPARE(form1.FieldPositions().ip, 2);
  QCOMPARE(form1.FieldPositions().status, 10);

  // A scan with the chosen positions reads its fields from them.
  std::string log;
  // The leading "x " moves the fields one place along, so the address is in field 2 as "Shifted"
  // says. Of the six lines only the one with i == 3 is an attack, hence the single row below.
  for (int i = 0; i < 6; ++i) log += "x " + LogLine("10.0.0.7", i == 3 ? "/cmd.exe" : "/a.html");
  t.OpenLog("shifted.log", log);
  t.Click("Button1");
  QCOMPARE(t.Column(1), QStringList({"10.0.0.7"}));

  // Picking the entry without a file changes only the name.
  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(form1.FormatName(), std::string("Empty"));
  // Still the position from "Shifted"; the 3 in the profile under Conf/sub was not read.
  QCOMPARE(form1.FieldPositions().ip, 2);

  // Typing loads nothing: no entry is selected any more.
  box->lineEdit()->selectAll();
  // The typed text equals an entry's name, but typing is not choosing: the format name becomes
  // empty and the positions stay.
  QTest::keyClicks(box->lineEdit(), "Shifted");
  QCOMPARE(form1.FormatName(), std::string());
  QCOMPARE(form1.FieldPositions().ip, 2);
  QCOMPARE(box->count(), 3);  // the profiles and "Auto-detect"
}

void MainWindowTest::fallbackToTheDefaultFormatShowsInTheChoice() {
  TestProgram t(
      Profiles{{"Wrong", "date=4\r\ntime=5\r\nip=3\r\nmethod=6\r\nrequest=7\r\nversion=8\r\nstatus=9\r\n"}});
  // "Wrong" differs from the Common Log Format in one position: it looks for the address in field
  // 3 instead of field 1.
  auto* box = t.Find<QComboBox>("ComboBox1");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(box->currentText(), QString("Wrong"));
  t.OpenLog("access.log", SampleLog());
  t.Click("Button1");
  // The scan finds that the chosen positions do not fit and goes on with the default ones. It
  // shows the change in the box and the label, without a message.
  QCOMPARE(box->currentText(), QString("Common Log Format"));
  QCOMPARE(t.Text("logfmt"), QString("Common Log Format"));
  QCOMPARE(t.Form1().FieldPositions().ip, 1);
  // The fallback loses no lines: the same three rows as with the default format chosen from the
  // start.
  QCOMPARE(t.Form1().Report().rowCount(), 3);
  QVERIFY(t.dialogs.boxes.empty());
}

void MainWindowTest::autoDetectPicksTheFormatAndSaysWhich() {
  TestProgram t(Profiles{{"Jsonish", "json=yes\nip=c\nrequest=r\nstatus=s\n"}});
  auto* box = t.Find<QComboBox>("ComboBox1");
  box->setFocus();
  // Two steps down: the first selects "Jsonish", the second "Auto-detect", which follows the
  // profiles.
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(box->currentText(), QString("Auto-detect"));
  std::string log;
  for (int i = 0; i < 6; ++i)
    log += R"({"c":"10.0.0.7","r":"/)" + std::to_string(i) + R"(/cmd.exe","s":200})" + "\n";
  // One line in seven does not fit. It does not stop the detection, makes no row and is counted in
  // the panel's text.
  log += "a line of no format\n";
  t.OpenLog("access.log", log);
  t.Click("Button1");
  QCOMPARE(t.Form1().Report().rowCount(), 6);
  QCOMPARE(t.Column(1).front(), QString("10.0.0.7"));
  QCOMPARE(t.Text("FormatPanel"),
           QString("Format detected: Jsonish; 1 line(s) unreadable as Jsonish, not checked"));
  QCOMPARE(box->currentText(), QString("Auto-detect"));  // the next scan detects again
  QVERIFY(t.dialogs.boxes.empty());
}

void MainWindowTest::sortTogglesAcrossColumns() {
  TestProgram t;
  // Chosen so that text order differs from number order in the addresses, and so that letter case
  // matters in the requests.
  std::string log = LogLine("10.0.0.9", "/a/cmd.exe", "404") + LogLine("10.0.0.10", "/b/../x", "200") +
                    LogLine("10.0.0.1", "/C/CMD.EXE", "200");
  t.OpenLog("access.log", log);
  t.Click("Button1");
  ui::ReportModel& report = t.Form1().Report();

  struct Step {
    int column;
    bool ascending;
    QStringList cells;
  };
  // The steps build on each other and must stay in this order. A click on the sorted column
  // reverses the direction; a click on another column keeps the direction: column 2 starts
  // descending because column 1 was left so, and column 4 starts ascending. Requests compare
  // without regard to case, otherwise "/C/CMD.EXE" would come before "/a/cmd.exe" in ascending
  // order.
  const Step steps[] = {
      {1, true, {"10.0.0.1", "10.0.0.10", "10.0.0.9"}},   // first click: ascending, as text
      {1, false, {"10.0.0.9", "10.0.0.10", "10.0.0.1"}},  // same column: inverted
      {2, false, {"\"GET /C/CMD.EXE HTTP/1.1\"", "\"GET /b/../x HTTP/1.1\"", "\"GET /a/cmd.exe HTTP/1.1\""}},
      {2, true, {"\"GET /a/cmd.exe HTTP/1.1\"", "\"GET /b/../x HTTP/1.1\"", "\"GET /C/CMD.EXE HTTP/1.1\""}},
      {4, true, {"Not Found", "OK", "OK"}},
  };
  for (const Step& step : steps) {
    t.ClickHeader(step.column);
    QCOMPARE(report.SortColumn(), step.column);
    QCOMPARE(report.SortAscending(), step.ascending);
    QCOMPARE(t.Column(step.column), step.cells);
  }
  // A new scan keeps the sort state.
  t.Click("Button1");
  // Refers to the last step, column 4 ascending; clearing the rows does not reset it.
  QCOMPARE(report.SortColumn(), 4);
  QCOMPARE(report.SortAscending(), true);
}

void MainWindowTest::sortDuringScanKeepsNewRowsAtTheEnd() {
  TestProgram t;
  t.resolver.delayMicroseconds = 300;
  t.OpenLog("long.log", LongLog(1500));
  int sortedRows = 0;
  DuringScan(t, [&] {
    // The first click sorts ascending, the second reverses it.
    t.ClickHeader(1);
    t.ClickHeader(1);  // descending: the first addresses go last
    // The scan waits while the action runs, so no row can arrive between the sorting and this
    // count.
    sortedRows = t.Form1().Report().rowCount();
  });
  t.Click("Button1");
  QCOMPARE(t.Status(1), QString("Completed."));
  const QStringList ips = t.Column(1);
  QCOMPARE(ips.size(), 1500);
  QVERIFY(sortedRows >= 20 && sortedRows < 1500);
  QCOMPARE(ips[sortedRows - 1], QString("10.1.0.0"));  // the end of the sorted part
  // Later rows are added unsorted at the end. With 300 sorted rows the next one comes from line
  // index 300, address 10.1.1.50.
  QCOMPARE(ips[sortedRows], QString("10.1.%1.%2").arg(sortedRows / 250).arg(sortedRows % 250));
  // Line index 1499: 1499 / 250 is 5, with 249 left over.
  QCOMPARE(ips.last(), QString("10.1.5.249"));
}

void MainWindowTest::saveResultsWritesAlertOrder() {
  TestProgram t;
  // Before any scan: an empty file.
  const QString dir = QString::fromStdString(t.folder.Path());
  // Given without an extension; the program adds ".txt", as the file read below shows.
  t.dialogs.saveAnswers.push_back(dir + "empty");
  t.Find<QAction>("SaveAs1")->trigger();
  QCOMPARE(t.dialogs.fileDialogs.back().filter, QString("Tervane Results (*.txt)|*.txt|All files (*.*)|*.*"));
  QCOMPARE(test::ReadFile(t.folder.File("empty.txt")), std::string());

  t.OpenLog("access.log", SampleLog());
  t.Click("Button1");
  t.ClickHeader(1);  // the report's order doesn't change the file's
  // The old file is longer than the new results, so leftover bytes would show at the end if saving
  // did not cut it off first.
  t.folder.Write("results.txt", "old content that is longer than the new one\r\n");
  t.dialogs.saveAnswers.push_back(dir + "results");
  t.Click("rxsave");
  QCOMPARE(test::ReadFile(t.folder.File("results.txt")),
           std::string("[10/Oct/2024:13:55:36 +0000] - 10.0.0.5 - \"GET /scripts/cmd.exe HTTP/1.1\" - "
                       "Command_Execution - Not Found\r\n"
                       "[10/Oct/2024:13:55:36 +0000] - 9.1.1.1 - \"GET /../../etc/passwd HTTP/1.1\" - "
                       "Directory_Traversal - OK\r\n"
                       "[10/Oct/2024:13:55:36 +0000] - 10.0.0.5 - \"GET /shop/cmd.exe HTTP/1.1\" - "
                       "Command_Execution - OK\r\n"));
  QCOMPARE(t.Form1().Report().rowCount(), 3);
}

void MainWindowTest::quitAsksFirst() {
  TestProgram t;
  // Connected before the first attempt to quit, so that the count covers both attempts.
  QSignalSpy quit(&t.Form1(), &ui::MainWindow::quitApproved);
  // Used in order: the first question is answered No, the second Yes.
  t.dialogs.yesNoAnswers = {false, true};
  t.Find<QAction>("Exit1")->trigger();  // No
  QCOMPARE(t.dialogs.boxes.back().kind, QString("question"));
  QCOMPARE(t.dialogs.boxes.back().caption, QString("Tervane"));
  QCOMPARE(t.dialogs.boxes.back().text, QString("Are you sure you wish to quit Tervane?"));
  QVERIFY(t.Form1().isVisible());
  QCOMPARE(quit.count(), 0);

  // Opens the sources window, to see that it closes together with the main window.
  t.Click("rxipds");
  t.Form1().close();  // the close box; Yes
  QCOMPARE(quit.count(), 1);
  QVERIFY(!t.Form1().isVisible());
  QVERIFY(!t.program->form2.isVisible());
}

void MainWindowTest::quitDuringScanWaitsForTheScan() {
  TestProgram t;
  t.resolver.delayMicroseconds = 300;
  t.OpenLog("long.log", LongLog(1500));
  QSignalSpy quit(&t.Form1(), &ui::MainWindow::quitApproved);
  t.dialogs.yesNoAnswers = {false, true};
  bool stillOpen = false;
  // Starting from -1 tells an action that did not run from one that saw no quit signal.
  int quitsDuringScan = -1;
  DuringScan(t, [&] {
    t.Form1().close();  // No: nothing changes
    // An approved quit during a scan is only remembered. The window stays visible and quitApproved
    // is held back until the scan has ended, so the scan's code does not lose its window while it
    // runs.
    t.Form1().close();  // Yes: the scan goes on
    stillOpen = t.Form1().isVisible();
    quitsDuringScan = quit.count();
  });
  t.Click("Button1");
  QVERIFY(stillOpen);
  QCOMPARE(quitsDuringScan, 0);
  QCOMPARE(t.dialogs.Texts("question").size(), 2);
  QCOMPARE(t.Status(1), QString("Completed."));
  // The approved quit did not cut the scan short; the log was read to its last line.
  QCOMPARE(t.Form1().Report().rowCount(), 1500);
  // One signal for one approval, sent after the scan.
  QCOMPARE(quit.count(), 1);
}

void MainWindowTest::scansWithTheShippedContainers() {
  const QByteArray bin = qgetenv("TERVANE_BIN_DIR");
  if (bin.isEmpty()) QSKIP("TERVANE_BIN_DIR is not set (CTest sets it)");
  ProgramFolder folder;
  // The three files belong together: the containers can be read only with the keys they were
  // packed with, so Keys.cfg is replaced along with them.
  for (const char* name : {"Sigvault.dat", "Vorlish.dat", "Keys.cfg"}) {
    const QString target = QString::fromStdString(folder.Path()) + name;
    // QFile::copy does not overwrite, so the existing file has to go first.
    QFile::remove(target);  // the fixture's own containers give way to the shipped ones
    QVERIFY(QFile::copy(QString::fromLocal8Bit(bin) + "/" + name, target));
  }
  // Made after the copying, and given to the program in place of a store with lists from the test,
  // so the signatures come from the real containers.
  ContainerSignatureStore store(folder.Path());
  FakeDialogs dialogs;
  NoResolver resolver;
  ui::Program program(folder.Path(), store, resolver, dialogs);
  std::string log;
  // Six lines, of which three are traversals, so three rows are expected.
  for (int i = 0; i < 3; ++i)
    log += LogLine("203.0.113.9", "/index.html", "200") +
           LogLine("203.0.113.9", "/../../../../etc/passwd", "404");
  dialogs.openAnswers.push_back(QString::fromStdString(folder.Write("shipped.log", log)));
  // Calls the handlers directly instead of clicking; the queued answer gives the log's path.
  program.form1.Open1Click();
  program.form1.Button1Click();
  // On failure the first box's text is printed, which tells why the containers or the log could
  // not be read.
  QVERIFY2(dialogs.boxes.empty(), dialogs.boxes.empty() ? "" : qPrintable(dialogs.boxes.front().text));
  QCOMPARE(program.form1.Report().rowCount(), 3);
  // The status texts come from the known-signature container.
  QVERIFY(!program.form1.Report().index(0, 4).data().toString().isEmpty());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
