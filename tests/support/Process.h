// Test support: runs a program of the build and collects its output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tervane::test {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

// The folder of the built programs (TERVANE_BIN_DIR, set by CTest), ending in "/".
std::string BinDir();

// Runs program (a name in BinDir(), or an absolute path) with args, writing input to its standard
// input. While it runs, duringRun (if given) is called once with the pid and
// a function that returns the standard error read so far.
ProcessResult RunProgram(
    const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
    const std::function<void(int pid, int stdinFd, const std::function<std::string()>& err)>& duringRun =
        nullptr);

}  // namespace tervane::test
