// Every text the desktop program shows, in one place. Texts are used
// exactly as written here (the status bar's "Attemped Attacks: " included,
// which the core writes).
#pragma once

namespace tervane::ui {

inline constexpr char kAppTitle[] = "Tervane";

// Main window (Form1).
inline constexpr char kMainCaption[] = "Tervane";
inline constexpr char kLogMenu[] = "&Log";
inline constexpr char kOpenItem[] = "&Open...";
inline constexpr char kSaveAsItem[] = "&Save Results As...";
inline constexpr char kExitItem[] = "&Exit";
inline constexpr char kLookupsItem[] = "Reverse &Lookups...";
inline constexpr char kAnalysisItem[] = "&Analysis...";
inline constexpr char kCreditsItem[] = "&Credits";
inline constexpr char kUseKnownSignatures[] = "&Use Known Attack Signatures";
inline constexpr char kFormatLabel[] = "Log File Format:";
inline constexpr char kLogFileLabel[] = "Log File:";
inline constexpr char kLogFilePrefix[] = "Log File: ";
inline constexpr char kStart[] = "&Start";
inline constexpr char kStop[] = "St&op";
inline constexpr char kInitialCounter[] = "Attemped Attacks: 0";
inline constexpr char kReadyToScan[] = "Ready to scan.";
// The format panel of the status bar: detection, fall-back, unreadable lines.
inline constexpr char kFormatDetected[] = "Format detected: ";
inline constexpr char kFormatNotDetected[] = "Format not detected: Common Log Format";
inline constexpr char kFormatDoesNotFit[] = "The log does not fit %1: %2";
inline constexpr char kLinesUnreadable[] = "%1 line(s) unreadable as %2, not checked";
inline constexpr char kQuitQuestion[] = "Are you sure you wish to quit Tervane?";

// Report columns: header and width in pixels.
struct ReportColumn {
  const char* header;
  int width;
};
inline constexpr ReportColumn kReportColumns[5] = {
    {"Date / Time", 160},        {"Intruder IP", 100}, {"Request", 200},
    {"Attack Description", 160}, {"Status", 120},
};

// File dialogs: filters as description|pattern pairs, default suffixes.
inline constexpr char kLogFilter[] = "Web Server Log (*.log)|*.log|All files (*.*)|*.*";
inline constexpr char kLogSuffix[] = "log";
inline constexpr char kResultsFilter[] = "Tervane Results (*.txt)|*.txt|All files (*.*)|*.*";
inline constexpr char kResultsSuffix[] = "txt";
inline constexpr char kSourcesFilter[] = "Tervane IP List (*.txt)|*.txt|All files (*.*)|*.*";
inline constexpr char kSourcesSuffix[] = "txt";

// Sources window (Form2).
inline constexpr char kSourcesCaption[] = "Tervane - Intrusion Attempts";
inline constexpr char kSourceGroup[] = "Source";
inline constexpr char kNoSources[] = "0 IP address(es)";

// Credits window (Form3).
inline constexpr char kCreditsCaption[] = "Tervane - Credits";
inline constexpr char kCreditsGroup[] = "Credits";
inline constexpr char kProductName[] = "Tervane 1.2";
inline constexpr char kProductLine[] = "Log Auditing Tool for Web Servers";
inline constexpr char kWrittenBy[] = "A software written by";
inline constexpr char kAuthor[] = "Tervane Team";
inline constexpr char kAuthorMail[] = "mailto:tervane@example.org";
inline constexpr char kClose[] = "&Close";

}  // namespace tervane::ui
