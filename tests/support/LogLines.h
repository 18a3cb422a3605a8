// Test support: log lines of the shapes the tests scan.
#pragma once

#include <string>

namespace tervane::test {

// A Common Log Format line without its line end: ip, the date and time
// fields (time), a GET request, status, 512 bytes.
inline std::string Clf(const std::string& ip, const std::string& request, const std::string& status = "200",
                       const std::string& time = "[10/Oct/2026:13:55:36 -0700]") {
  return ip + " - - " + time + " \"GET " + request + " HTTP/1.1\" " + status + " 512";
}

}  // namespace tervane::test
