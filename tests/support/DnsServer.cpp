/*
 * Runs a Python DNS server as a child process for the lifetime of the object. The constructor
 * writes the rules to a table file, starts the script and waits on a pipe until it prints its
 * port. The destructor stops the child, and Asked() reads back the log the script was told to
 * write.
 */
#include "support/DnsServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace tervane::test {

DnsServer::DnsServer(const std::vector<Rule>& rules, const std::string& defaultAction, double delayMs) {
  std::string table;
  for (const Rule& r : rules) {
    table += r.address + "\t" + r.action;
    // A negative delay leaves the third column out, while 0 is written as a real value.
    if (r.delayMs >= 0) table += "\t" + std::to_string(r.delayMs);
    table += "\n";
  }
  const std::string tablePath = dir_.Write("table.tsv", table);
  const std::string script = std::string(TERVANE_TEST_SUPPORT_DIR) + "/dns_server.py";
  // Debian's interpreter: python3-dnslib is installed for it.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string delay = std::to_string(delayMs);
  const std::string log = dir_.File("asked.txt");
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execlp(python, python, script.c_str(), "--table", tablePath.c_str(), "--default", defaultAction.c_str(),
           "--delay", delay.c_str(), "--log", log.c_str(), static_cast<char*>(nullptr));
    // Reached only if execlp fails; _exit ends the child without running the exit handlers
    // inherited from the test.
    _exit(127);
  }
  // The parent must drop its write end, or a child that died early would leave the read below
  // waiting forever.
  close(out[1]);
  FILE* in = fdopen(out[0], "r");
  if (!in || std::fscanf(in, "%d", &port_) != 1 || port_ <= 0)
    ADD_FAILURE() << "the test DNS server did not start (scripts/install-deps.sh installs python3-dnslib)";
  if (in) std::fclose(in);
}

DnsServer::~DnsServer() {
  // After a failed fork pid_ is -1, and kill(-1) would signal every process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  // Waiting reaps the child, so no zombie is left.
  waitpid(pid_, &status, 0);
}

std::vector<std::string> DnsServer::Asked() const {
  std::vector<std::string> asked;
  std::istringstream lines(ReadFile(dir_.File("asked.txt")));
  for (std::string line; std::getline(lines, line);) asked.push_back(line);
  return asked;
}

}  // namespace tervane::test
