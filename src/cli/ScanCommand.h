// tervane-scan: the scan run from the command line, for servers and scripts.
// Arguments are parsed into raw values, validated into ScanOptions, then run;
// only main() turns the outcome into an exit status.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tervane::cli {

struct ScanOptions {
  std::string logPath;  // "-" for standard input
  std::string format;   // a discovered profile's name, or "" for the default
  bool listFormats = false;
  bool known = false;       // "&Use Known Attack Signatures"
  bool deep = true;         // the deep checks after the line checks
  std::string resultsPath;  // write the results file here
  std::string sourcesPath;  // write the address list here
  std::string programDir;   // ends in "/"; default: the executable's folder
  bool resolve = true;
  bool json = false;
  bool quiet = false;
  bool timing = false;   // status texts with the seconds since start
  unsigned threads = 0;  // 0: all cores
  bool help = false;
};

// Exit statuses.
enum ExitStatus { kNoAlerts = 0, kAlerts = 1, kFailure = 2, kInterrupted = 130 };

// Parses argv (without the program name). Throws Error with a usage message.
ScanOptions ParseScanOptions(const std::vector<std::string>& args);

std::string ScanUsage();

// Runs the command; writes alerts to out and status and errors to err.
int RunScan(const ScanOptions& options, FILE* out, FILE* err);

// Called from the SIGINT handler: asks the running scan to stop.
void RequestInterrupt();

}  // namespace tervane::cli
