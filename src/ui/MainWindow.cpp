/*
 * Builds the log scanner's main window in code and drives a scan from it on the GUI thread.
 * Controls set the log path, format name, field positions and reader; Button1Click copies them
 * into a ScanRequest and stays inside session_.Start until the scan ends. Meanwhile the session
 * calls back through the ScanSink methods, which mostly store values, and SyncView later moves
 * these into the widgets. Pump and PumpWhileWaiting let window events run in between, so handlers
 * such as Stop or closing can execute while Button1Click is still on the call stack. For that
 * reason quitting is deferred through quitAfterScan_ and handlers test session_.Scanning().
 */
#include "ui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <ctime>
#include <exception>

#include "profiles/FormatCatalog.h"
#include "profiles/FormatProfiles.h"
#include "report/ScanAlerts.h"
#include "ui/AnalysisWindow.h"
#include "ui/CreditsWindow.h"
#include "ui/Icons.h"
#include "ui/ReportModel.h"
#include "ui/SourcesWindow.h"
#include "ui/UiTexts.h"
#include "ui/UserDialogs.h"

namespace tervane::ui {

namespace {

// How often the scan lets window events run: the clock is read every
// kPumpCheckCalls lines and events run once kPumpInterval has passed. A line
// costs about a microsecond to check, a pass of the event loop far more, so
// pumping at every line would dominate the scan; at this rate a click or a
// repaint waits well under 50 ms.
constexpr int kPumpCheckCalls = 16;
constexpr std::chrono::milliseconds kPumpInterval(15);

// Latin is used for the program's own constant texts, Local for bytes in the system's 8-bit
// encoding such as profile names and messages. Local passes the size along because a string_view
// need not end in a null character.
QString Latin(const char* text) { return QString::fromLatin1(text); }
QString Local(std::string_view text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }

// Returns the widget with its own type, so that creating, naming and storing a control fit in one
// expression.
template <class Widget>
Widget* Named(Widget* widget, const char* objectName) {
  widget->setObjectName(Latin(objectName));
  return widget;
}

// Shape and shadow are taken as int because setFrameStyle expects the two enum values combined
// into one number.
QFrame* NewFrame(QWidget* parent, const char* objectName, int shape, int shadow) {
  auto* frame = Named(new QFrame(parent), objectName);
  frame->setFrameStyle(shape | shadow);
  return frame;
}

// Only the left edge varies between the buttons. Without NoFocus, tabbing or a click could move
// the keyboard focus onto them.
QToolButton* NewToolButton(QWidget* parent, const char* objectName, const QIcon& glyph, int left) {
  auto* button = Named(new QToolButton(parent), objectName);
  button->setGeometry(left, 16, 41, 25);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(glyph);
  button->setIconSize(QSize(22, 22));
  return button;
}

// A label placed at left, top and sized to its text.
QLabel* NewLabel(QWidget* parent, const char* objectName, const QString& text, int left, int top) {
  auto* label = Named(new QLabel(text, parent), objectName);
  label->move(left, top);
  label->adjustSize();
  return label;
}

}  // namespace

// session_ is declared before report_ in the class and is therefore built first, which report_
// needs because it is constructed on session_.Alerts(). The session receives this object as its
// sink while the control pointers are still null, so no scan may start before the constructor has
// finished.
MainWindow::MainWindow(std::string programDir, SignatureStore& store, Resolver& resolver,
                       UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      programDir_(std::move(programDir)),
      dialogs_(dialogs),
      session_(*this, store, resolver),
      report_(std::make_unique<ReportModel>(session_.Alerts())) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Latin(kMainCaption));
  setWindowIcon(ProgramIcon());

  CreateMenu();
  menuBar()->setObjectName(QStringLiteral("RxMainMenu1"));
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The panel functions create their frames without a parent; adding them to this layout makes
  // them children of the central widget, which then owns them.
  column->addWidget(CreateTopPanel());
  ListView1 = Named(new QTableView(central), "ListView1");
  column->addWidget(ListView1, 1);
  column->addWidget(CreateBottomPanel());
  setCentralWidget(central);
  CreateStatusBar();

  // The report: read-only, one row selected at a time, fixed row heights so
  // that a million rows scroll without measuring any of them.
  ListView1->setModel(report_.get());
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setShowGrid(false);
  ListView1->setWordWrap(false);
  ListView1->verticalHeader()->hide();
  ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // One height for all rows, taken from the window's font plus 4 pixels of space. A later font
  // change does not adjust it.
  ListView1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  QHeaderView* header = ListView1->horizontalHeader();
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setStretchLastSection(false);
  for (int c = 0; c < ReportModel::kColumns; ++c) ListView1->setColumnWidth(c, kReportColumns[c].width);
  connect(header, &QHeaderView::sectionClicked, this, &MainWindow::ListView1ColumnClick);

  // Tab order: Stop, Start, the format choice, the check box, the report.
  setTabOrder(Button2, Button1);
  setTabOrder(Button1, ComboBox1);
  setTabOrder(ComboBox1, usevdb);
  setTabOrder(usevdb, ListView1);

  // The size must be set before the move, since rect().center() is half of the current size: at
  // 521 by 442 the window's top left corner goes about 260 pixels left of and 220 above the
  // screen's centre.
  resize(521, 442);
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

#ifndef QT_NO_SESSIONMANAGER
  // Log-off and shut-down ask the same question; No asks the system to stop.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    // When the session manager allows no interaction, a dialog must not be shown, so the log-off
    // goes on unasked. Once interaction is granted, release() has to hand it back before the
    // answer is acted on.
    if (!manager.allowsInteraction()) return;
    const bool yes = dialogs_.AskYesNo(this, Latin(kAppTitle), Latin(kQuitQuestion));
    manager.release();
    if (!yes)
      manager.cancel();
    else if (session_.Scanning())
      quitAfterScan_ = true;
    else
      emit quitApproved();
  });
#endif

  // Runs last because it fills the format choice and the status panel, which the Create functions
  // above have to make first.
  FormCreate();
  // The bottom panel is the active control: no button or field has the focus.
  Panel1->setFocusPolicy(Qt::ClickFocus);
  Panel1->setFocus();
}

// Defined here, where ReportModel is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it. Members go in reverse order of declaration, so the report is
// gone before the session whose alerts it uses.
MainWindow::~MainWindow() = default;

void MainWindow::CreateMenu() {
  Log1 = Named(menuBar()->addMenu(Latin(kLogMenu)), "Log1");
  Log1->menuAction()->setObjectName(QStringLiteral("Log1Action"));
  Open1 = Named(Log1->addAction(Latin(kOpenItem)), "Open1");
  SaveAs1 = Named(Log1->addAction(Latin(kSaveAsItem)), "SaveAs1");
  Lookups1 = Named(Log1->addAction(Latin(kLookupsItem)), "Lookups1");
  Analysis1 = Named(Log1->addAction(Latin(kAnalysisItem)), "Analysis1");
  // Stays disabled until SetScanControls finds alerts at the end of a scan.
  Analysis1->setEnabled(false);
  Named(Log1->addSeparator(), "N1");
  Exit1 = Named(Log1->addAction(Latin(kExitItem)), "Exit1");
  Credits1 = Named(menuBar()->addAction(Latin(kCreditsItem)), "Credits1");
  connect(Open1, &QAction::triggered, this, &MainWindow::Open1Click);
  connect(SaveAs1, &QAction::triggered, this, &MainWindow::SaveAs1Click);
  connect(Analysis1, &QAction::triggered, this, &MainWindow::Analysis1Click);
  connect(Exit1, &QAction::triggered, this, &MainWindow::Exit1Click);
  connect(Credits1, &QAction::triggered, this, &MainWindow::Credits1Click);
  connect(Lookups1, &QAction::triggered, this, &MainWindow::Lookups1Click);
}

QWidget* MainWindow::CreateTopPanel() {
  QFrame* panel2 = NewFrame(nullptr, "Panel2", QFrame::Panel, QFrame::Raised);
  panel2->setFixedHeight(89);
  auto* row = new QHBoxLayout(panel2);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  QFrame* panel7 = NewFrame(panel2, "Panel7", QFrame::NoFrame, QFrame::Plain);
  QFrame* panel6 = NewFrame(panel2, "Panel6", QFrame::NoFrame, QFrame::Plain);
  panel6->setFixedWidth(192);
  row->addWidget(panel7, 1);
  row->addWidget(panel6);

  QFrame* panel5 = NewFrame(panel7, "Panel5", QFrame::Panel, QFrame::Raised);
  panel5->setGeometry(8, 8, 305, 49);
  rxopen = NewToolButton(panel5, "rxopen", OpenGlyph(), 8);
  rxsave = NewToolButton(panel5, "rxsave", SaveGlyph(), 56);
  rxipds = NewToolButton(panel5, "rxipds", SourcesGlyph(), 104);
  connect(rxopen, &QToolButton::clicked, this, &MainWindow::Open1Click);
  connect(rxsave, &QToolButton::clicked, this, &MainWindow::SaveAs1Click);
  connect(rxipds, &QToolButton::clicked, this, &MainWindow::rxipdsClick);

  usevdb = Named(new QCheckBox(Latin(kUseKnownSignatures), panel7), "usevdb");
  usevdb->move(7, 64);
  // 162 pixels is the minimum; a wider font or text enlarges the box instead of being cut off.
  usevdb->resize(std::max(162, usevdb->sizeHint().width()), 17);

  Label2 = NewLabel(panel6, "Label2", Latin(kFormatLabel), 8, 8);
  ComboBox1 = Named(new QComboBox(panel6), "ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setGeometry(8, 24, 177, ComboBox1->sizeHint().height());
  QFrame* bevel3 = NewFrame(panel6, "Bevel3", QFrame::HLine, QFrame::Sunken);
  bevel3->setGeometry(8, 56, 177, 9);
  // Never shown: it mirrors the current format's name, and ComboBox1Change and FormatFellBack
  // update it together with formatName_.
  logfmt = Named(new QLabel(Latin(kCommonLogFormat), panel6), "logfmt");
  logfmt->hide();
  // A picked entry loads its profile; typing leaves no entry selected.
  connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
    // The index has to be stored first, because ComboBox1Change reads the choice from
    // selectedEntry_ and not from the combo box. The activated signal comes only from the user's
    // picks, so setCurrentIndex in FormCreate does not get here.
    selectedEntry_ = index;
    ComboBox1Change();
  });
  // textEdited reports typing only. The setEditText calls in FormCreate and FormatFellBack do not
  // trigger it and so load no profile.
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] {
    selectedEntry_ = -1;
    ComboBox1Change();
  });
  return panel2;
}

QWidget* MainWindow::CreateBottomPanel() {
  QFrame* panel1 = NewFrame(nullptr, "Panel1", QFrame::Panel, QFrame::Raised);
  // Kept as a member because the constructor gives this panel the initial focus.
  Panel1 = panel1;
  panel1->setFixedHeight(92);
  auto* row = new QHBoxLayout(panel1);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  QFrame* panel4 = NewFrame(panel1, "Panel4", QFrame::NoFrame, QFrame::Plain);
  QFrame* panel3 = NewFrame(panel1, "Panel3", QFrame::NoFrame, QFrame::Plain);
  panel4->setFixedWidth(319);
  panel3->setFixedWidth(192);
  row->addWidget(panel4);
  row->addStretch(1);
  row->addWidget(panel3);

  Line = NewLabel(panel4, "Line", QString(), 9, 8);
  QFont bold = Line->font();
  bold.setBold(true);
  Line->setFont(bold);
  // NewLabel sized the label to an empty text, so it gets a fixed size here that leaves room for
  // the line counter.
  Line->resize(148, 16);
  ProgressBar1 = Named(new QProgressBar(panel4), "ProgressBar1");
  ProgressBar1->setGeometry(160, 7, 150, 16);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  QFrame* bevel1 = NewFrame(panel4, "Bevel1", QFrame::Box, QFrame::Sunken);
  bevel1->setGeometry(8, 32, 305, 49);
  Filelabel = NewLabel(panel4, "Filelabel", Latin(kLogFileLabel), 18, 40);
  Filelabel->resize(285, Filelabel->height());

  QFrame* bevel2 = NewFrame(panel3, "Bevel2", QFrame::Box, QFrame::Sunken);
  bevel2->setGeometry(8, 32, 177, 49);
  Button1 = Named(new QPushButton(Latin(kStart), panel3), "Button1");
  Button1->setGeometry(21, 38, 75, 35);
  // Start stays disabled until Open1Click has a log path; Stop is enabled only by the scanning
  // state.
  Button1->setEnabled(false);
  Button2 = Named(new QPushButton(Latin(kStop), panel3), "Button2");
  Button2->setGeometry(101, 38, 75, 35);
  Button2->setEnabled(false);
  connect(Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);
  return panel1;
}

void MainWindow::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  statusPanels_[0] = Named(new QLabel(Latin(kInitialCounter)), "StatusPanel0");
  statusPanels_[1] = Named(new QLabel, "StatusPanel1");
  statusPanels_[0]->setFixedWidth(150);
  bar->addWidget(statusPanels_[0]);
  bar->addWidget(statusPanels_[1], 1);
  // What the scan did about the log's format: detection, fall-back, unreadable lines.
  formatPanel_ = Named(new QLabel, "FormatPanel");
  bar->addWidget(formatPanel_);
}

void MainWindow::FormCreate() {
  // These positions match the initial formatName_, so a scan started without touching the format
  // choice uses the common log format.
  fieldMap_ = FieldMap::CommonLogFormat();
  Line->clear();
  ComboBox1->clear();
  // The text is set before the search for profiles because the callback lets events run, and the
  // window may already be painted with it.
  ComboBox1->setEditText(Latin(kCommonLogFormat));
  for (const std::string& name : DiscoverProfiles(programDir_, [] { QCoreApplication::processEvents(); }))
    ComboBox1->addItem(Local(name));
  ComboBox1->addItem(Latin(kAutoDetect));
  // Filling the list selects its first entry; the text stays the default's.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(Latin(kCommonLogFormat));
  selectedEntry_ = -1;
  statusPanels_[1]->setText(Latin(kReadyToScan));
}

void MainWindow::AttachWindows(SourcesWindow* form2, CreditsWindow* form3) {
  // Until this call both pointers are null, which is why their users test them. The windows are
  // not owned here.
  form2_ = form2;
  form3_ = form3;
}

void MainWindow::ShowError(const char* message) {
  // Brings rows and status up to date first, so the window behind the dialog shows the state in
  // which the error occurred.
  SyncView();
  dialogs_.ShowError(this, Latin(kAppTitle), Local(DisplayErrorText(message)));
}

// ---- handlers ----

void MainWindow::Open1Click() {
  const QString path = dialogs_.OpenFileName(this, {Latin(kLogFilter), Latin(kLogSuffix)});
  // A cancelled dialog leaves the earlier choice and the Start button as they were.
  if (path.isEmpty()) return;
  logFileName_ = path;
  const std::string bytes = QFile::encodeName(path).toStdString();
  // Only the part after the last slash is displayed: "/var/log/access.log" passes "access.log" to
  // UpperCase. The full path stays in logFileName_ for the scan.
  const size_t slash = bytes.find_last_of('/');
  const std::string name = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
  Filelabel->setText(Latin(kLogFilePrefix) + QFile::decodeName(UpperCase(name).c_str()));
  Button1->setEnabled(true);
}

void MainWindow::SaveAs1Click() {
  const QString path = dialogs_.SaveFileName(this, {Latin(kResultsFilter), Latin(kResultsSuffix)});
  if (path.isEmpty()) return;
  try {
    session_.Alerts().SaveToFile(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void MainWindow::Exit1Click() { close(); }

void MainWindow::Analysis1Click() {
  // Needed besides the disabled menu item, because Stop puts the controls into the idle state
  // while the scan may still be returning.
  if (session_.Scanning() || session_.Alerts().Empty()) return;
  SyncView();
  // Created on first use and then reused; as a child of this window it is deleted by Qt. Its
  // contents are replaced at each call, so it shows the alerts of the latest scan.
  if (!analysis_) analysis_ = new AnalysisWindow(programDir_, dialogs_, this);
  report::AlertTable table;
  report::AddScanAlerts(session_.Alerts(), logFileName_.toLocal8Bit().toStdString(), table);
  std::vector<std::string> entries;
  for (size_t i = 0; i < session_.Sources().Count(); ++i) entries.push_back(session_.Sources().Entry(i));
  analysis_->SetAlerts(std::move(table), report::HostNamesFromEntries(entries));
  analysis_->show();
  analysis_->raise();
  analysis_->activateWindow();
}

void MainWindow::Credits1Click() {
  // The sources and credits windows take turns: opening one hides the other, here and in
  // rxipdsClick.
  if (form2_) form2_->hide();
  if (form3_) form3_->ShowWindow();
}

void MainWindow::rxipdsClick() {
  if (form2_) form2_->ShowWindow();
  if (form3_) form3_->hide();
}

void MainWindow::ListView1ColumnClick(int column) {
  // Takes in alerts recorded since the last SyncView, so that the model holds them before it
  // handles the click.
  report_->AppendNewAlerts();
  report_->ColumnClick(column);
}

void MainWindow::Button1Click() {
  // A click let through by the running scan's own event pumping: the core
  // ignores it, and so does everything after the scan call here.
  if (session_.Scanning()) return;
  // A countdown of 1 lets the first Pump call through to the clock, and a zero lastPump_ makes the
  // interval count as passed, so events run at once instead of after 16 calls.
  pumpCountdown_ = 1;
  lastPump_ = {};
  // The worker reads the alert list, which the scan is about to empty.
  report_->StopPrecompute();
  try {
    ScanRequest request;
    request.logPath = QFile::encodeName(logFileName_).toStdString();
    request.fieldMap = fieldMap_;
    request.formatName = formatName_;
    request.reader = reader_;
    formatPanel_->clear();
    // Declared outside the if block because the detect function captures it by reference and is
    // called during session_.Start; it must live until that call returns.
    std::vector<FormatEntry> catalog;
    if (formatName_ == kAutoDetect) {
      catalog = LoadFormatCatalog(programDir_);
      // The request carries a real format name in place of the auto-detect entry, which names no
      // profile. The detect function overwrites it when a catalog format is chosen.
      request.formatName = kCommonLogFormat;
      request.detect = [&catalog](const std::vector<std::string>& sample, std::string& name,
                                  FieldMap& positions, std::shared_ptr<const LogFormat>& reader) {
        const std::optional<size_t> chosen = DetectFormat(catalog, sample);
        // Returning false leaves name, positions and reader untouched.
        if (!chosen) return false;
        name = catalog[*chosen].name;
        positions = catalog[*chosen].format->positions();
        reader = catalog[*chosen].format;
        return true;
      };
    }
    request.knownPaths = usevdb->isChecked();
    request.programFolder = programDir_;
    request.threads = threads_;
    // Has to come before Start: it sets hostNamesInUse_, which the factory from SetLookupSettings
    // tests when it creates the resolver.
    OpenHostNameCache();
    session_.Start(request);
    // Shows what was stored after the last run of events; without it the final rows and status
    // text could stay invisible.
    SyncView();
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unexpected error");
  }
  // Placed after the handlers so that host names are saved even when the scan ended with an
  // exception.
  SaveHostNameCache();
  // The operator agreed to quit while the scan ran. Only now has the scan left the call stack, so
  // approval can be given; sort keys are no longer needed.
  if (quitAfterScan_) {
    quitAfterScan_ = false;
    emit quitApproved();
    return;
  }
  // Restarts the background work stopped before the scan, now that the alert list no longer
  // changes.
  report_->PrecomputeSortKeys();
}

void MainWindow::Button2Click() {
  // Usually runs from within the scan's own event pumping, so the scan is still on the call stack
  // when this returns. StopAction enables Start already, and the Scanning() test in Button1Click
  // turns away a click that comes too early.
  session_.Stop();
  StopAction();
  // The scan's next call of ProcessMessages (after "Canceled.") runs events.
  pumpCountdown_ = 1;
  lastPump_ = {};
}

void MainWindow::ComboBox1Change() {
  // The range test covers -1, set by typing, as well as an index beyond the list. Text typed into
  // the field is not itself used as a format name.
  const std::string entry = selectedEntry_ >= 0 && selectedEntry_ < ComboBox1->count()
                                ? QString(ComboBox1->itemText(selectedEntry_)).toLocal8Bit().toStdString()
                                : std::string();
  formatName_ = entry;
  logfmt->setText(Local(entry));
  // There is no profile to load for this entry: the format is chosen at Start from a sample of the
  // log. The reader of an earlier choice is dropped.
  if (entry == kAutoDetect) {
    reader_ = nullptr;
    return;
  }
  try {
    LoadProfile(programDir_, entry, fieldMap_, &reader_);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Exit1Click also ends up here through close(), so the question is asked in one place.
  if (!dialogs_.AskYesNo(this, Latin(kAppTitle), Latin(kQuitQuestion))) {
    event->ignore();
    return;
  }
  // The scan runs further down the same call stack, so accepting now would end the program
  // underneath it. Button1Click emits quitApproved after the scan returns.
  if (session_.Scanning()) {
    // The scan goes on; the program ends when the Start handler returns.
    quitAfterScan_ = true;
    event->ignore();
    return;
  }
  event->accept();
  if (form2_) form2_->hide();
  if (form3_) form3_->hide();
  emit quitApproved();
}

// ---- scan host ----

void MainWindow::SyncView() {
  report_->AppendNewAlerts();
  for (int panel = 0; panel < 2; ++panel) {
    // An empty optional means that the panel has not changed since the last call, and its text is
    // left alone.
    if (statusTexts_[panel]) statusPanels_[panel]->setText(Local(*statusTexts_[panel]));
    statusTexts_[panel].reset();
  }
  // QProgressBar counts in int: very long logs are shown scaled.
  const int64_t scale = progressMaximum_ / INT_MAX + 1;
  // With a maximum of 5,000,000,000 the scale is 5,000,000,000 / 2,147,483,647 + 1 = 3, giving a
  // range of 1,666,666,666; position 2,500,000,000 becomes 833,333,333. The upper end is at least
  // 1 because QProgressBar shows a busy indicator when both ends are 0.
  ProgressBar1->setRange(0, static_cast<int>(std::max<int64_t>(progressMaximum_ / scale, 1)));
  ProgressBar1->setValue(static_cast<int>(std::max<int64_t>(progressPosition_, 0) / scale));
  // Position 0 is the reset at Start: the label keeps the last scan's text
  // until the scan clears it.
  if (lineShown_ && progressPosition_ > 0)
    Line->setText(Local(LineLabelText(progressPosition_, progressMaximum_)));
}

void MainWindow::RunEvents() {
  SyncView();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Read after the events have run, so that a slow handler or an open dialog does not use up the
  // interval before the scan gets its turn.
  lastPump_ = std::chrono::steady_clock::now();
}

SinkReply MainWindow::Pump() {
  // Starting from 16, fifteen calls return here and the sixteenth reads the clock. The reply is
  // kContinue in every case, since stopping goes through session_.Stop() and not through the
  // sink's answer.
  if (--pumpCountdown_ > 0) return SinkReply::kContinue;
  pumpCountdown_ = kPumpCheckCalls;
  if (std::chrono::steady_clock::now() - lastPump_ >= kPumpInterval) RunEvents();
  return SinkReply::kContinue;
}

// The scan waits for input (a slow disk): nothing else is using the time.
SinkReply MainWindow::PumpWhileWaiting() {
  RunEvents();
  return SinkReply::kContinue;
}

// Stores a copy, so the caller's text need not outlive the call. Several texts for one panel
// between two SyncView calls leave only the last one.
void MainWindow::SetStatusText(int panel, std::string_view text) { statusTexts_[panel] = std::string(text); }

void MainWindow::PhaseChanged(ScanPhase phase) {
  switch (phase) {
    case ScanPhase::kCompiling:
      // Puts the counter back to zero before the first alert of the new scan can raise it.
      SetStatusText(0, AlertCounterText(0));
      break;
    case ScanPhase::kCounting:
      SetScanControls(true);
      break;
    case ScanPhase::kDone:
      SetScanControls(false);
      break;
    default:
      break;
  }
  // A phase without a text keeps the panel's previous one. The sources window opens by itself at
  // the end, but only if the scan listed at least one source.
  if (std::string_view text = PhaseText(phase); !text.empty()) SetStatusText(1, text);
  if (phase == ScanPhase::kDone && session_.Sources().Count() > 0) rxipdsClick();
}

void MainWindow::Progress(int64_t position, int64_t maximum) {
  progressPosition_ = position;
  if (position == 0) return;  // the reset at Start: the maximum stays until lines come
  progressMaximum_ = maximum;
  lineShown_ = true;
}

void MainWindow::AlertsCleared() {
  // While this is false SyncView leaves the Line label alone; the first Progress call with a
  // position other than 0 sets it again.
  lineShown_ = false;
  Line->clear();
  // Done at once and not left to SyncView, because the model's rows refer to the alert list that
  // has just been emptied.
  report_->Reset();
}

SinkReply MainWindow::AlertRecorded(const Alert& alert) {
  // Rows are appended in batches by SyncView.
  SetStatusText(0, AlertCounterText(alert.index + 1));
  return SinkReply::kContinue;
}

void MainWindow::SetScanControls(bool scanning) {
  Button1->setEnabled(!scanning);
  Button2->setEnabled(scanning);
  Log1->menuAction()->setEnabled(!scanning);
  // Leaving the scanning state is not enough here: without alerts there is nothing to analyse.
  Analysis1->setEnabled(!scanning && !session_.Alerts().Empty());
  // The casts give the braced list a single element type, which the loop needs because the
  // controls are of different classes.
  for (QWidget* control :
       {static_cast<QWidget*>(rxopen), static_cast<QWidget*>(rxsave), static_cast<QWidget*>(rxipds),
        static_cast<QWidget*>(usevdb), static_cast<QWidget*>(Label2), static_cast<QWidget*>(ComboBox1)})
    control->setEnabled(!scanning);
}

void MainWindow::StopAction() {
  SetScanControls(false);
  if (session_.Sources().Count() > 0) rxipdsClick();
}

void MainWindow::FormatError(const std::string& message) {
  // The dialog waits for the operator, so pending rows and texts are shown before it opens. The
  // cancelled text set at the end is only stored and appears with the next SyncView.
  SyncView();
  dialogs_.ShowMessage(this, Latin(kAppTitle), Local(message));
  StopAction();
  SetStatusText(1, PhaseText(ScanPhase::kCanceled));
}

void MainWindow::FormatDetected(const std::string& name) {
  // An empty name means that no format was detected.
  formatPanel_->setText(name.empty() ? Latin(kFormatNotDetected) : Latin(kFormatDetected) + Local(name));
}

void MainWindow::LinesUnreadable(int64_t count, const std::string& name) {
  QString text = formatPanel_->text();
  // Appends to a detection or fall-back message already in the panel, separated by a semicolon.
  if (!text.isEmpty()) text += "; ";
  formatPanel_->setText(text + Latin(kLinesUnreadable).arg(count).arg(Local(name)));
}

void MainWindow::FormatFellBack(const std::string& name) {
  // Must come before formatName_ is overwritten, since the message names both the old and the new
  // format. The two-argument arg() fills both places in one pass, so a sequence like %2 inside the
  // first name is not replaced.
  formatPanel_->setText(Latin(kFormatDoesNotFit).arg(Local(formatName_), Local(name)));
  formatName_ = name;
  // Button1Click copies name, positions and reader from these members, so the fall-back also
  // applies to the next Start until another format is picked.
  reader_ = nullptr;
  fieldMap_ = FieldMap::CommonLogFormat();
  const QSignalBlocker block(ComboBox1);
  ComboBox1->setEditText(Local(name));
  logfmt->setText(Local(name));
}

void MainWindow::SourcesCleared() {
  if (!form2_) return;
  form2_->SourcesCleared();
  form2_->SetSourcesLabel(Local(session_.Sources().CountLabel()));
}

void MainWindow::SourceUpdated(size_t from, size_t to, const std::string& entry) {
  if (form2_) form2_->SourceUpdated(from, to, entry);
}

void MainWindow::SetLookupSettings(const LookupSettings& settings) {
  lookupSettings_ = settings;
  if (!settings.enabled) {
    // With lookups disabled the session still gets a lookup object, one whose function answers any
    // address with an empty name.
    session_.SetLookups([] { return ImmediateLookups([](const std::string&) { return std::string(); }); });
    return;
  }
  // Only a factory is handed over. It reads the settings and the cache flag when it is called, and
  // passes hostNames_ by address, so that member must not be replaced while a resolver uses it.
  session_.SetLookups([this] {
    return std::make_unique<AsyncResolver>(lookupSettings_->Dns(), hostNamesInUse_ ? &hostNames_ : nullptr);
  });
}

void MainWindow::Lookups1Click() {
  LookupSettingsDialog dialog(lookupSettings_.value_or(LookupSettings{}), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Comes before the signal because it fills lookupSettings_, which may still be empty and is
  // dereferenced below.
  SetLookupSettings(dialog.Settings());
  emit lookupSettingsChanged(*lookupSettings_);
}

void MainWindow::OpenHostNameCache() {
  // Cleared first and set only after a successful load, so a file that could not be read is
  // neither used for the scan nor overwritten by SaveHostNameCache.
  hostNamesInUse_ = false;
  if (!lookupSettings_ || !lookupSettings_->enabled || lookupSettings_->cacheFile.empty()) return;
  // The lifetime is converted from days to whole seconds: 0.5 days gives 43,200.
  hostNames_ = HostNameCache(static_cast<int64_t>(std::llround(lookupSettings_->cacheDays * 86400)));
  try {
    // Damaged lines are skipped; the next save leaves them out.
    hostNames_.Load(lookupSettings_->cacheFile, std::time(nullptr));
    hostNamesInUse_ = true;
  } catch (const std::exception& e) {
    // The scan goes on without the cache, and the file is left as it is.
    ShowError(e.what());
  }
}

void MainWindow::SaveHostNameCache() {
  if (!hostNamesInUse_) return;
  // Reset before saving, so one load leads to at most one save even if saving fails. The settings
  // can be dereferenced because the flag is set only after OpenHostNameCache has checked them.
  hostNamesInUse_ = false;
  try {
    hostNames_.Save(lookupSettings_->cacheFile, std::time(nullptr));
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void MainWindow::SourceAdded(size_t position, const std::string& entry) {
  if (!form2_) return;
  form2_->SourceAdded(position, entry);
  // The count label is refreshed when a source is added or the list is cleared; SourceUpdated
  // changes an existing entry and leaves the label alone.
  form2_->SetSourcesLabel(Local(session_.Sources().CountLabel()));
}

}  // namespace tervane::ui
