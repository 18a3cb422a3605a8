// Test support: a real DNS server on loopback (tests/support/dns_server.py,
// Debian's python3-dnslib) that answers PTR queries from a table, each
// after a set delay. Started by the constructor, stopped by the destructor.
#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tervane::test {

class DnsServer {
 public:
  struct Rule {
    std::string address;
    std::string action;   // "name:HOST", "nxdomain", "servfail" or "never"
    double delayMs = -1;  // -1: the server's delay
  };
  // defaultAction answers the addresses without a rule ("name" gives
  // host-A-B-C-D.test for A.B.C.D). Fails the test when the server does not start.
  DnsServer(const std::vector<Rule>& rules, const std::string& defaultAction = "nxdomain",
            double delayMs = 0);
  ~DnsServer();
  DnsServer(const DnsServer&) = delete;
  DnsServer& operator=(const DnsServer&) = delete;

  // "127.0.0.1:PORT", as --dns-server takes it.
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Every address asked so far, in order of arrival (repeats included).
  std::vector<std::string> Asked() const;

 private:
  TempDir dir_;
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace tervane::test
