// A million alerts shaped like a busy server's, for the analysis benchmarks:
// three a second over a few days, some thousands of sources (IPv4 and IPv6),
// mostly distinct requests, a dozen descriptions, every status class, two
// log files.
#pragma once

#include <cstdio>
#include <random>
#include <string>

#include "report/AlertTable.h"

namespace tervane::bench {

constexpr size_t kMillion = 1'000'000;

inline const report::AlertTable& MillionAlerts() {
  static const report::AlertTable table = [] {
    report::AlertTable t;
    std::mt19937 random(7);
    const char* descriptions[] = {
        "Directory_Traversal_Attempt", "Command_Injection_Attempt", "SQL_Injection_Attempt",
        "Cross_Site_Scripting_Attack", "Vulnerability_Scanning",    "Buffer_Overflow_Attempt",
        "Sensitive_File_Access",       "Webshell_Access",           "Scanner_Probe",
        "Template_Injection_Attempt",  "JNDI_Injection_Attempt",    "Null_Byte_Injection"};
    const char* codes[][2] = {{"200", "200 OK"},
                              {"404", "404 Not Found"},
                              {"403", "403 Forbidden"},
                              {"500", "500 Internal Server Error"},
                              {"301", "301 Moved Permanently"},
                              {"400", "400 Bad Request"}};
    for (size_t i = 0; i < kMillion; ++i) {
      const size_t second = i / 3;
      char when[48];
      std::snprintf(when, sizeof when, "[%02zu/Oct/2026:%02zu:%02zu:%02zu +0000]", second / 86400 + 1,
                    second / 3600 % 24, second / 60 % 60, second % 60);
      const uint32_t client = random() % 5000;
      std::string ip = client % 10 == 0
                           ? "2001:db8::" + std::to_string(client)
                           : "10." + std::to_string(client >> 8) + "." + std::to_string(client & 255) + "." +
                                 std::to_string(random() % 250 + 1);
      const std::string request = "\"GET /app/" + std::to_string(random() % 400000) +
                                  "/index.php?id=" + std::to_string(i) + "&q=../../etc/passwd HTTP/1.1\"";
      const auto& code = codes[random() % 6];
      t.Add({when, ip, request, descriptions[random() % 12], code[1], code[0],
             i < kMillion / 2 ? "/var/log/nginx/access.log.1" : "/var/log/nginx/access.log"});
    }
    return t;
  }();
  return table;
}

}  // namespace tervane::bench
