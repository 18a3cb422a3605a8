// Reverse lookups in the desktop program: the sources window filled from
// background lookups against a DNS server on loopback, the settings dialog
// and the settings kept with QSettings.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include "UiTestSupport.h"
#include "support/DnsServer.h"
#include "support/TempDir.h"
#include "ui/LookupSettings.h"

using namespace tervane;
using namespace tervane::uitest;

class LookupSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void backgroundLookupsFillTheSourcesWindow();
  void dialogRefusesAServerThatIsNoAddress();
  void settingsKeptWithQSettings();
};

namespace {

// The list's texts from top to bottom, for comparing the whole list at once.
QStringList Items(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

}  // namespace

void LookupSettingsTest::backgroundLookupsFillTheSourcesWindow() {
  test::DnsServer server({{"192.0.2.1", "name:one.example", 50},
                          {"192.0.2.20", "name:a.example", 0},  // moves past 192.0.2.3 in the list
                          {"192.0.2.3", "nxdomain"},
                          {"192.0.2.4", "never"}});
  TestProgram t;
  ui::LookupSettings settings;
  settings.server = server.Address();
  settings.timeoutSeconds = 0.5;
  settings.cacheFile = t.folder.File("hosts.cache");
  t.Form1().SetLookupSettings(settings);
  std::string log;
  for (const char* ip : {"192.0.2.4", "192.0.2.3", "192.0.2.20", "192.0.2.1", "192.0.2.3"})
    log += LogLine(ip, "/a/../b");
  t.OpenLog("access.log", log);
  const QStringList expected{"192.0.2.1 - one.example", "192.0.2.20 - a.example", "192.0.2.3", "192.0.2.4"};

  for (int scan = 0; scan < 2; ++scan) {
    // Marks where this scan's queries begin in the server's growing list.
    const size_t askedBefore = server.Asked().size();
    t.Click("Button1");
    QCOMPARE(t.Status(1), QString("Completed."));
    QCOMPARE(Items(t.program->form2.ListBox1), expected);
    QCOMPARE(t.program->form2.iplab->text(), QString("4 IP address(es)"));
    QVERIFY(t.program->form2.isVisible());
    if (scan == 1) {  // from the cache file, but for the address that never answered
      const std::vector<std::string> asked = server.Asked();
      for (size_t i = askedBefore; i < asked.size(); ++i) QCOMPARE(asked[i], std::string("192.0.2.4"));
    }
  }
  QVERIFY(t.dialogs.boxes.empty());
  QVERIFY(t.resolver.asked.empty());  // the synchronous resolver is no longer used
}

void LookupSettingsTest::dialogRefusesAServerThatIsNoAddress() {
  ui::LookupSettings start;
  start.retries = 3;
  ui::LookupSettingsDialog dialog(start);
  QCOMPARE(dialog.retries->value(), 3);
  QVERIFY(dialog.enabled->isChecked());
  dialog.server->setText("dns.example");
  // accept() checks the server field first. On a bad value it names the problem and leaves the
  // dialog open, so the result is still the initial Rejected.
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QVERIFY(dialog.problem->text().contains("not a DNS server address"));

  // The spaces around the address are dropped; see the value compared below.
  dialog.server->setText(" 127.0.0.1:5353 ");
  dialog.timeout->setValue(0.5);
  dialog.cacheFile->setText("/tmp/hosts.cache");
  // Switching lookups off greys out the server field, but the values entered are still returned,
  // so they are there when lookups are switched on again.
  dialog.enabled->setChecked(false);
  QVERIFY(!dialog.server->isEnabled());
  dialog.accept();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  const ui::LookupSettings s = dialog.Settings();
  QCOMPARE(s.server, std::string("127.0.0.1:5353"));
  QCOMPARE(s.timeoutSeconds, 0.5);
  QCOMPARE(s.retries, 3);
  QCOMPARE(s.cacheFile, std::string("/tmp/hosts.cache"));
  QVERIFY(!s.enabled);
}

void LookupSettingsTest::settingsKeptWithQSettings() {
  test::TempDir dir;
  const QString path = QString::fromStdString(dir.File("tervane.ini"));
  ui::LookupSettings s;
  s.enabled = false;
  s.server = "[::1]:5353";
  s.timeoutSeconds = 1.5;
  // Zero retries must come back as 0 and not be taken for a missing value.
  s.retries = 0;
  s.cacheFile = "/var/tmp/hosts.cache";
  s.cacheDays = 2;
  {
    // The inner scope destroys this object before the next one is made; QSettings writes out
    // pending changes in its destructor at the latest.
    QSettings settings(path, QSettings::IniFormat);
    ui::SaveLookupSettings(settings, s);
  }
  QSettings settings(path, QSettings::IniFormat);
  const ui::LookupSettings loaded = ui::LoadLookupSettings(settings);
  QCOMPARE(loaded.enabled, s.enabled);
  QCOMPARE(loaded.server, s.server);
  QCOMPARE(loaded.timeoutSeconds, s.timeoutSeconds);
  QCOMPARE(loaded.retries, s.retries);
  QCOMPARE(loaded.cacheFile, s.cacheFile);
  QCOMPARE(loaded.cacheDays, s.cacheDays);

  // Values edited by hand into nonsense fall back to the defaults or the nearest sane value.
  settings.setValue("lookups/server", "not a server");
  settings.setValue("lookups/timeout", "soon");
  // A number out of range is moved to the nearest limit, 99 to 10, while the unreadable timeout
  // gives the default of 2 seconds.
  settings.setValue("lookups/retries", 99);
  const ui::LookupSettings repaired = ui::LoadLookupSettings(settings);
  QCOMPARE(repaired.server, std::string());
  QCOMPARE(repaired.timeoutSeconds, 2.0);
  QCOMPARE(repaired.retries, 10);
}

QTEST_MAIN(LookupSettingsTest)
#include "LookupSettingsTest.moc"
