// tervane-scan: the scan run from the command line, for servers and scripts.
// Arguments are parsed into raw values, validated into ScanOptions, then run;
// only main() turns the outcome into an exit status.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/RunReport.h"
#include "engine/LineRules.h"
#include "engine/LogRange.h"

namespace tervane::cli {

struct ScanOptions {
  // The logs and folders named, as given ("-" for standard input); the run
  // expands folders and puts rotated sets oldest first.
  std::vector<std::string> logPaths;
  std::string format;  // a discovered profile's name, "auto" (detect), or "" for the default
  bool listFormats = false;
  bool known = false;       // "&Use Known Attack Signatures"
  bool deep = true;         // the deep checks after the line checks
  std::string resultsPath;  // write the results file here
  std::string sourcesPath;  // write the address list here
  std::string programDir;   // ends in "/"; default: the executable's folder
  bool resolve = true;
  std::string dnsServer;  // "" for the system's configuration
  double dnsTimeout = 2;  // seconds per address, retries included
  int dnsRetries = 1;
  std::string dnsCache;     // the host-name cache file, "" for none
  double dnsCacheDays = 7;  // the age limit of its entries
  bool json = false;
  bool quiet = false;
  bool timing = false;               // status texts with the seconds since start
  unsigned threads = 0;              // 0: all cores
  size_t maxLine = kDefaultMaxLine;  // bytes of a line that are checked
  bool help = false;
  // Pieces of a scan spread over machines (tervane-cluster):
  std::optional<LogRange> range;  // only the lines that start in this byte range
  std::string pieceOutput;        // write a piece file here instead of printing alerts
  std::string mergeList;          // put together the piece files listed here
  bool listLogs = false;          // print the logs the LOG arguments stand for
  ReportOptions report;           // filters, allow-lists, --summary, --html, --csv
};

// Exit statuses; a scan stopped by a signal exits with 128 + its number
// (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).
enum ExitStatus { kNoAlerts = 0, kAlerts = 1, kFailure = 2, kInterrupted = 130 };

// Parses argv (without the program name). Throws Error with a usage message.
ScanOptions ParseScanOptions(const std::vector<std::string>& args);

std::string ScanUsage();

// Runs the command; writes alerts to out and status and errors to err.
int RunScan(const ScanOptions& options, FILE* out, FILE* err);

// The --merge run: reads the piece files named in options.mergeList and
// gives the outputs one scan of their logs would give (result lines or JSON
// on out, --results, --sources, the exit status). Checks every piece before
// it writes anything; throws Error for a missing, malformed, canceled or
// missing-in-between piece, and for a single log whose format check failed
// (with several, such a log is reported and left out, and the status is 2).
int RunMerge(const ScanOptions& options, FILE* out, FILE* err);

// Asks the running scan to stop as Ctrl-C does.
void RequestInterrupt();

}  // namespace tervane::cli
