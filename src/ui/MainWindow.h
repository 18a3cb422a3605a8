// The main window (Form1): the operator's controls, the report, the status
// bar and the menu, and the sink of the scan, which runs inside the Start
// handler on this thread and reports through the ScanSink methods.
//
// Controls carry their designer names as object names (Button1, ListView1,
// usevdb, rxipds, ComboBox1, Line, StatusBar1, ...); tests find them so.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/HostNameCache.h"
#include "engine/ScanSession.h"
#include "ui/LookupSettings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace tervane::ui {

class AnalysisWindow;
class CreditsWindow;
class ReportModel;
class SourcesWindow;
class UserDialogs;

class MainWindow : public QMainWindow, private ScanSink {
  Q_OBJECT

 public:
  // programDir: the program folder, ending in "/" (Conf/, Defdoc.cfg, the
  // containers). store, resolver and dialogs must outlive the window.
  // Construction is the window's creation handler: shared state, default
  // field positions, sort state, the format choice from Conf/, "Ready to scan.".
  MainWindow(std::string programDir, SignatureStore& store, Resolver& resolver, UserDialogs& dialogs,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The sources and credits windows, created after this one.
  void AttachWindows(SourcesWindow* form2, CreditsWindow* form3);

  const ScanSession& Session() const { return session_; }
  // The current format's name (the hidden label logfmt) and positions.
  const std::string& FormatName() const { return formatName_; }
  const FieldMap& FieldPositions() const { return fieldMap_; }
  // Checking threads of the next scans (0: one per core).
  void SetThreads(unsigned threads) { threads_ = threads; }
  // Reverse lookups of the next scans: in the background by these settings.
  // Until this is called, scans look host names up with the resolver given
  // to the constructor.
  void SetLookupSettings(const LookupSettings& settings);
  const std::optional<LookupSettings>& GetLookupSettings() const { return lookupSettings_; }
  ReportModel& Report() { return *report_; }
  // The chosen log (the open dialog's file name), empty before the first choice.
  const QString& LogFileName() const { return logFileName_; }

  // The handlers, bound to their controls; public so that a program can run
  // them as the controls do.
  void Open1Click();
  void SaveAs1Click();
  void Exit1Click();
  void Credits1Click();
  // Log > Reverse Lookups...: edits the lookup settings; accepted ones apply
  // to the next scan and are announced by lookupSettingsChanged.
  void Lookups1Click();
  void rxipdsClick();
  void ListView1ColumnClick(int column);
  void Button1Click();
  void Button2Click();
  void ComboBox1Change();
  // "&Analysis...": the Analysis window over the last scan's alerts (enabled
  // once a scan has results, outside a scan).
  void Analysis1Click();
  // The Analysis window, once Analysis1Click created it.
  AnalysisWindow* Analysis() { return analysis_; }

 signals:
  // The operator answered Yes to the quit question and no scan handler is
  // running any more: the program ends now.
  void quitApproved();
  // The operator changed the lookup settings (to be kept for the next start).
  void lookupSettingsChanged(const tervane::ui::LookupSettings& settings);

 protected:
  // FormCloseQuery: every way of closing asks first.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenu();
  QWidget* CreateTopPanel();
  QWidget* CreateBottomPanel();
  void CreateStatusBar();
  void FormCreate();
  void ShowError(const char* message);
  // Pushes what the scan stored (rows, progress, Line label, status texts)
  // into the widgets.
  void SyncView();
  // Brings the widgets up to date and runs the pending events once.
  void RunEvents();

  // Switches the controls between the scanning state (Start, the Log menu,
  // the tool buttons, the check box, the format label and choice disabled;
  // Stop enabled) and the idle state (the reverse).
  void SetScanControls(bool scanning);
  // Stop's part that the format error shares: idle controls, and the sources
  // window when it lists anything.
  void StopAction();
  void SetStatusText(int panel, std::string_view text);

  // ScanSink
  SinkReply Pump() override;
  SinkReply PumpWhileWaiting() override;
  void PhaseChanged(ScanPhase phase) override;
  void Progress(int64_t position, int64_t maximum) override;
  void AlertsCleared() override;
  SinkReply AlertRecorded(const Alert& alert) override;
  void SourcesCleared() override;
  void SourceAdded(size_t position, const std::string& entry) override;
  void SourceUpdated(size_t from, size_t to, const std::string& entry) override;
  // Loads the cache file of the lookup settings before a scan / saves it after.
  void OpenHostNameCache();
  void SaveHostNameCache();
  void FormatFellBack(const std::string& name) override;
  void FormatDetected(const std::string& name) override;
  void LinesUnreadable(int64_t count, const std::string& name) override;
  void FormatError(const std::string& message) override;

  std::string programDir_;
  UserDialogs& dialogs_;
  ScanSession session_;
  std::string formatName_ = kCommonLogFormat;
  FieldMap fieldMap_;
  std::shared_ptr<const LogFormat> reader_;  // the chosen profile's reader beyond positions
  unsigned threads_ = 0;
  std::optional<LookupSettings> lookupSettings_;
  HostNameCache hostNames_;
  bool hostNamesInUse_ = false;  // hostNames_ belongs to the cache file of this scan
  std::unique_ptr<ReportModel> report_;
  SourcesWindow* form2_ = nullptr;
  CreditsWindow* form3_ = nullptr;
  AnalysisWindow* analysis_ = nullptr;
  QString logFileName_;
  int selectedEntry_ = -1;  // the format choice's selected entry, -1 after typing
  bool quitAfterScan_ = false;

  // What the scan reported since the widgets were last brought up to date.
  int64_t progressMaximum_ = 0;
  int64_t progressPosition_ = 0;
  bool lineShown_ = false;
  std::optional<std::string> statusTexts_[2];
  // Throttling of ProcessMessages: the clock is read every few calls, and
  // events run when enough time has passed since the last time they ran.
  int pumpCountdown_ = 1;
  std::chrono::steady_clock::time_point lastPump_{};

  // Controls (children of the window; Qt owns them).
  QMenu* Log1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* SaveAs1 = nullptr;
  QAction* Analysis1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Credits1 = nullptr;
  QAction* Lookups1 = nullptr;
  QToolButton* rxopen = nullptr;
  QToolButton* rxsave = nullptr;
  QToolButton* rxipds = nullptr;
  QCheckBox* usevdb = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLabel* logfmt = nullptr;
  QTableView* ListView1 = nullptr;
  QLabel* Line = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Filelabel = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* statusPanels_[2] = {nullptr, nullptr};
  QLabel* formatPanel_ = nullptr;
};

}  // namespace tervane::ui
