// The sources and credits windows: showing and hiding them from the main
// window, saving the address list, the credits' mail link.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "UiTestSupport.h"
#include "support/TempDir.h"

using namespace tervane;
using namespace tervane::uitest;

// Each test starts its own program through TestProgram, so window visibility, queued dialog
// answers and scan results are not shared between tests.
class SecondaryWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void windowsHaveTheirFixedShape();
  void creditsAndSourcesToggle();
  void saveSourcesWritesTheSortedListAndHides();
  void mailLinkOpensTheAuthorsAddress();
};

void SecondaryWindowsTest::windowsHaveTheirFixedShape() {
  TestProgram t;
  // The two windows have different types, so both are cast to QWidget* to give the list one
  // element type.
  for (QWidget* w : {static_cast<QWidget*>(&t.program->form2), static_cast<QWidget*>(&t.program->form3)}) {
    QCOMPARE(w->size(), QSize(393, 193));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
  }
  QCOMPARE(t.program->form2.windowTitle(), QString("Tervane - Intrusion Attempts"));
  QCOMPARE(t.program->form3.windowTitle(), QString("Tervane - Credits"));
  QCOMPARE(t.program->form2.iplab->text(), QString("0 IP address(es)"));
  QStringList credits;
  for (const char* name : {"Label1", "Label2", "Label3", "Label4"})
    credits << t.program->form3.findChild<QLabel*>(name)->text();
  QCOMPARE(credits, QStringList({"Tervane 1.2", "Log Auditing Tool for Web Servers", "A software written by",
                                 "Tervane Team"}));
  QCOMPARE(t.program->form3.closeb->text(), QString("&Close"));
}

void SecondaryWindowsTest::creditsAndSourcesToggle() {
  TestProgram t;
  QWidget& sources = t.program->form2;
  QWidget& credits = t.program->form3;

  // Only one of the two windows is up at a time: showing either from the main window hides the
  // other.
  t.Click("rxipds");
  QVERIFY(sources.isVisible() && !credits.isVisible());
  t.Find<QAction>("Credits1")->trigger();
  QVERIFY(!sources.isVisible() && credits.isVisible());
  t.Click("rxipds");
  QVERIFY(sources.isVisible() && !credits.isVisible());

  t.Find<QAction>("Credits1")->trigger();
  // Closing the credits does not bring back the sources window they replaced.
  QTest::mouseClick(t.program->form3.closeb, Qt::LeftButton);
  QVERIFY(!sources.isVisible() && !credits.isVisible());

  // Closing a window hides it; its contents stay for the next showing.
  t.OpenLog("access.log", LogLine("10.0.0.5", "/cmd.exe") + LogLine("9.1.1.1", "/cmd.exe"));
  // The scan shows the sources window by itself. Both requests contain "cmd.exe", a pattern in the
  // test store, so two addresses are listed.
  t.Click("Button1");
  QVERIFY(sources.isVisible());
  sources.close();
  QVERIFY(!sources.isVisible());
  QVERIFY(t.Form1().isVisible());
  t.Click("rxipds");
  QCOMPARE(t.program->form2.ListBox1->count(), 2);
  QCOMPARE(t.program->form2.iplab->text(), QString("2 IP address(es)"));
}

void SecondaryWindowsTest::saveSourcesWritesTheSortedListAndHides() {
  TestProgram t;
  // Only this address has a name, so only its line in the saved file gets the " - name" part.
  t.resolver.names["172.16.0.1"] = "gw.example.org";
  t.OpenLog("access.log", LogLine("9.1.1.1", "/cmd.exe") + LogLine("172.16.0.1", "/cmd.exe") +
                              LogLine("10.0.0.5", "/cmd.exe") + LogLine("9.1.1.1", "/x/cmd.exe"));
  t.Click("Button1");
  QVERIFY(t.program->form2.isVisible());

  // The target exists beforehand, so the exact comparison below also shows that saving replaces
  // the old contents instead of appending to them.
  t.folder.Write("ips.txt", "an older, longer list\r\n");
  // The answer has no suffix; the fake dialog adds the requested "txt", which leads to the
  // existing ips.txt.
  t.dialogs.saveAnswers.push_back(QString::fromStdString(t.folder.Path() + "ips"));
  QTest::mouseClick(t.program->form2.ipsave, Qt::LeftButton);
  // Opening the log recorded a file dialog too, so the save request is the last entry. Its filter
  // is still in the bar-separated form, before any conversion for Qt.
  QCOMPARE(t.dialogs.fileDialogs.back().filter, QString("Tervane IP List (*.txt)|*.txt|All files (*.*)|*.*"));
  QCOMPARE(t.dialogs.fileDialogs.back().defaultSuffix, QString("txt"));
  QCOMPARE(test::ReadFile(t.folder.File("ips.txt")),
           std::string("10.0.0.5\r\n172.16.0.1 - gw.example.org\r\n9.1.1.1\r\n"));
  QVERIFY(!t.program->form2.isVisible());
  QCOMPARE(t.program->form2.ListBox1->count(), 3);

  // Cancelled: nothing written, the window stays.
  t.Click("rxipds");
  // The one queued save answer has been used, so the fake returns an empty name, which counts as
  // cancelling. The window had to be shown again first because the successful save hid it.
  QTest::mouseClick(t.program->form2.ipsave, Qt::LeftButton);
  QVERIFY(t.program->form2.isVisible());
}

void SecondaryWindowsTest::mailLinkOpensTheAuthorsAddress() {
  TestProgram t;
  t.Find<QAction>("Credits1")->trigger();
  QTest::mouseClick(t.program->form3.Label4, Qt::LeftButton);
  // The address is read from what the fake dialogs recorded. Comparing the whole vector also
  // checks that one click opens exactly one link.
  QCOMPARE(t.dialogs.openedUrls, std::vector<QUrl>({QUrl("mailto:tervane@example.org")}));
  QVERIFY(t.program->form3.isVisible());
}

QTEST_MAIN(SecondaryWindowsTest)
#include "SecondaryWindowsTest.moc"
