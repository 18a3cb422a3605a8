/*
 * Carries the reverse-lookup settings between QSettings, the dialog's fields and the resolver.
 * Loading repairs what it reads, so a damaged store still yields usable values, while saving
 * writes what it is given. The dialog copies the settings into its widgets on construction and
 * builds a new LookupSettings from them on request, so the caller's copy stays unchanged. The
 * server text goes through ParseDnsServer on both ways in: loading drops a refused one, the dialog
 * stays open until it is corrected.
 */
#include "ui/LookupSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/Text.h"

namespace tervane::ui {

namespace {

std::string Local8(const QString& text) { return text.toLocal8Bit().toStdString(); }
QString FromLocal8(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

// Text that is no number, a missing value, NaN and infinity all give the fallback; a finite number
// outside the range moves to the nearer bound. With the timeout's range of 0.1 to 60, a stored 500
// becomes 60 and "abc" becomes the default 2.
double Clamped(const QVariant& value, double fallback, double low, double high) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok && std::isfinite(number) ? std::clamp(number, low, high) : fallback;
}

}  // namespace

DnsSettings LookupSettings::Dns() const {
  DnsSettings dns;
  dns.server = server;
  // Rounds to whole milliseconds instead of cutting off, so a product just under a whole number
  // does not lose one; 2 seconds give 2000.
  dns.timeout = std::chrono::milliseconds(std::llround(timeoutSeconds * 1000));
  dns.retries = retries;
  return dns;
}

LookupSettings LoadLookupSettings(QSettings& settings) {
  LookupSettings defaults, s;
  s.enabled = settings.value(QStringLiteral("lookups/enabled"), defaults.enabled).toBool();
  s.server = Local8(settings.value(QStringLiteral("lookups/server")).toString());
  try {
    // Parsed only to see whether it throws; the text itself is kept. An empty server skips the
    // check because it stands for the system's resolver.
    if (!s.server.empty()) ParseDnsServer(s.server);
  } catch (const Error&) {
    s.server.clear();
  }
  s.timeoutSeconds =
      Clamped(settings.value(QStringLiteral("lookups/timeout")), defaults.timeoutSeconds, 0.1, 60);
  // Clamping comes before the cast, so the number always fits an int; a stored 2.9 is cut to 2 and
  // 99 becomes 10.
  s.retries =
      static_cast<int>(Clamped(settings.value(QStringLiteral("lookups/retries")), defaults.retries, 0, 10));
  s.cacheFile = Local8(settings.value(QStringLiteral("lookups/cacheFile")).toString());
  s.cacheDays = Clamped(settings.value(QStringLiteral("lookups/cacheDays")), defaults.cacheDays, 0, 36500);
  return s;
}

// The keys must stay the same as in LoadLookupSettings, or a saved value is read back as its
// default.
void SaveLookupSettings(QSettings& settings, const LookupSettings& s) {
  settings.setValue(QStringLiteral("lookups/enabled"), s.enabled);
  settings.setValue(QStringLiteral("lookups/server"), FromLocal8(s.server));
  settings.setValue(QStringLiteral("lookups/timeout"), s.timeoutSeconds);
  settings.setValue(QStringLiteral("lookups/retries"), s.retries);
  settings.setValue(QStringLiteral("lookups/cacheFile"), FromLocal8(s.cacheFile));
  settings.setValue(QStringLiteral("lookups/cacheDays"), s.cacheDays);
}

// The ranges of the spin boxes repeat the limits used when loading and should change together with
// them.
LookupSettingsDialog::LookupSettingsDialog(const LookupSettings& s, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LookupSettingsDialog"));
  setWindowTitle(QStringLiteral("Tervane - Reverse Lookups"));
  enabled = new QCheckBox(QStringLiteral("&Look up the host names of intruder addresses"), this);
  enabled->setChecked(s.enabled);
  server = new QLineEdit(FromLocal8(s.server), this);
  server->setPlaceholderText(QStringLiteral("the system's resolver"));
  timeout = new QDoubleSpinBox(this);
  timeout->setRange(0.1, 60);
  timeout->setDecimals(1);
  timeout->setSuffix(QStringLiteral(" s"));
  timeout->setValue(s.timeoutSeconds);
  retries = new QSpinBox(this);
  retries->setRange(0, 10);
  retries->setValue(s.retries);
  cacheFile = new QLineEdit(FromLocal8(s.cacheFile), this);
  cacheFile->setPlaceholderText(QStringLiteral("none"));
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
  connect(browse, &QPushButton::clicked, this, [this] {
    // A save dialog lets the user name a file that does not exist yet, and an existing cache can
    // be picked without a question about replacing it. Cancelling returns an empty path, which
    // leaves the field as it was.
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Host-name cache"), cacheFile->text(), QString(),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) cacheFile->setText(path);
  });
  cacheDays = new QDoubleSpinBox(this);
  // The range has to be set before the value, since a spin box cuts a value to its current range:
  // under Qt's default maximum of 99.99, 365 days would be lost.
  cacheDays->setRange(0, 36500);
  cacheDays->setDecimals(1);
  cacheDays->setSuffix(QStringLiteral(" days"));
  cacheDays->setValue(s.cacheDays);
  problem = new QLabel(this);
  problem->setStyleSheet(QStringLiteral("color: #a00000"));

  auto* cacheRow = new QHBoxLayout;
  cacheRow->addWidget(cacheFile, 1);
  cacheRow->addWidget(browse);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("DNS &server:"), server);
  form->addRow(QStringLiteral("&Time per address:"), timeout);
  form->addRow(QStringLiteral("&Retries:"), retries);
  form->addRow(QStringLiteral("&Cache file:"), cacheRow);
  form->addRow(QStringLiteral("Cache &keeps answers:"), cacheDays);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &LookupSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &LookupSettingsDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(enabled);
  layout->addLayout(form);
  layout->addWidget(problem);
  layout->addWidget(buttons);
  auto follow = [this, browse](bool on) {
    for (QWidget* w :
         {static_cast<QWidget*>(server), static_cast<QWidget*>(timeout), static_cast<QWidget*>(retries),
          static_cast<QWidget*>(cacheFile), static_cast<QWidget*>(browse), static_cast<QWidget*>(cacheDays)})
      w->setEnabled(on);
  };
  connect(enabled, &QCheckBox::toggled, this, follow);
  // The box was set before the signal was connected, so the starting state has to be applied by
  // hand. Disabled fields keep their contents, and Settings still returns them.
  follow(s.enabled);
}

LookupSettings LookupSettingsDialog::Settings() const {
  LookupSettings s;
  s.enabled = enabled->isChecked();
  s.server = Local8(server->text().trimmed());
  s.timeoutSeconds = timeout->value();
  s.retries = retries->value();
  s.cacheFile = Local8(cacheFile->text().trimmed());
  s.cacheDays = cacheDays->value();
  return s;
}

// Returning without calling the base class keeps the dialog open. The server is checked even when
// lookups are switched off, and trimmed just as in Settings, so the text checked is the text
// returned.
void LookupSettingsDialog::accept() {
  const std::string text = Local8(server->text().trimmed());
  if (!text.empty()) {
    try {
      ParseDnsServer(text);
    } catch (const Error& e) {
      problem->setText(FromLocal8(e.what()));
      server->setFocus();
      return;
    }
  }
  QDialog::accept();
}

}  // namespace tervane::ui
