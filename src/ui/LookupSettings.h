// The reverse-lookup settings of the desktop program: whether host names are
// looked up, the DNS server, the time one lookup may take, the retries and
// the host-name cache file. Kept with QSettings; edited in a small dialog
// (Log > Reverse Lookups...).
#pragma once

#include <QDialog>
#include <string>

#include "engine/AsyncResolver.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSettings;
class QSpinBox;

namespace tervane::ui {

struct LookupSettings {
  bool enabled = true;        // look host names up at all
  std::string server;         // "" for the system's resolver configuration
  double timeoutSeconds = 2;  // per address, retries included
  int retries = 1;
  std::string cacheFile;  // "" for no cache file
  double cacheDays = 7;   // the age limit of cached answers

  // The settings for AsyncResolver.
  DnsSettings Dns() const;
};

// Reads the settings under "lookups/"; missing or unusable values give the
// defaults (a server that ParseDnsServer refuses gives the system's).
LookupSettings LoadLookupSettings(QSettings& settings);
void SaveLookupSettings(QSettings& settings, const LookupSettings& lookups);

class LookupSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LookupSettingsDialog(const LookupSettings& settings, QWidget* parent = nullptr);
  // The values as edited (meaningful after the dialog was accepted).
  LookupSettings Settings() const;

  // OK: refuses a server that is no address, naming the problem in the dialog.
  void accept() override;

  QCheckBox* enabled = nullptr;
  QLineEdit* server = nullptr;
  QDoubleSpinBox* timeout = nullptr;
  QSpinBox* retries = nullptr;
  QLineEdit* cacheFile = nullptr;
  QDoubleSpinBox* cacheDays = nullptr;
  QLabel* problem = nullptr;
};

}  // namespace tervane::ui
