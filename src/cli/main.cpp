// tervane-scan: scans a web-server access log for attack attempts.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/ScanCommand.h"
#include "engine/Text.h"

int main(int argc, char** argv) {
  using namespace tervane::cli;
  static char outBuffer[1 << 16];
  // The buffer must be set before the first output, and it is static because stdout can still be
  // flushed after main returns.
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  try {
    ScanOptions options = ParseScanOptions(std::vector<std::string>(argv + 1, argv + argc));
    int status = RunScan(options, stdout, stderr);
    // A failed write may show only when the buffer is flushed, so this check comes before the
    // status is returned. errno can be 0 if an earlier write set the error flag, hence EIO.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      throw tervane::Error(std::string("standard output: ") + std::strerror(errno ? errno : EIO));
    return status;
  } catch (const tervane::Error& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "tervane-scan: %s%s\n", e.File().empty() ? "" : (e.File() + ": ").c_str(), e.what());
    return kFailure;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "tervane-scan: %s\n", e.what());
    return kFailure;
  }
}
