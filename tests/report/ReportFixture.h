// A small table of alerts shared by the report tests: two files, IPv4 and
// IPv6 sources, every status class, a line without a readable time.
#pragma once

#include "report/AlertTable.h"

namespace tervane::test {

// Builds a fresh table on each call. Tests name the rows by number and rely on exact counts, so a
// changed, added or moved row means updating their expectations.
inline report::AlertTable SmallAlertTable() {
  report::AlertTable t;
  // The lambda takes the code before the status text, but Add wants the text first; swapping them
  // back would mix up the two columns.
  auto add = [&](const char* when, const char* ip, const char* request, const char* description,
                 const char* code, const char* text, const char* file) {
    t.Add({when, ip, request, description, text, code, file});
  };
  // row 0..7
  add("[10/Oct/2026:13:55:36 -0700]", "192.0.2.7", "\"GET /cgi-bin/a.cgi?%n%n HTTP/1.0\"",
      "Possible_Format_String_Attack", "404", "404 Not Found", "access.log.1");
  add("[10/Oct/2026:14:05:00 -0700]", "192.0.2.7", "\"GET /admin/login.php?id=1'-- HTTP/1.1\"",
      "SQL_Injection", "200", "200 OK", "access.log.1");
  add("[10/Oct/2026:14:59:59 -0700]", "198.51.100.20", "\"GET /search?q=<script> HTTP/1.1\"",
      "Cross_Site_Scripting_Attack", "302", "302 Found", "access.log.1");
  add("[10/Oct/2026:16:10:00 -0700]", "2001:db8::5", "\"GET /admin/setup.php HTTP/1.1\"",
      "Vulnerability_Scanning", "500", "500 Internal Server Error", "access.log");
  // Differs from the row 3 address in the third group, so a /48 can separate the two while a /32
  // holds both.
  add("[10/Oct/2026:16:20:00 -0700]", "2001:db8:1::9", "\"POST /cgi-bin/test.cgi HTTP/1.1\"",
      "Vulnerability_Scanning", "403", "403 Forbidden", "access.log");
  // The comma and the inner quotes in this request give the CSV test something to escape.
  add("[11/Oct/2026:01:00:00 -0700]", "192.0.2.8", "\"GET /admin/,\"quoted\" HTTP/1.1\"", "SQL_Injection",
      "201", "201 Created", "access.log");
  add("-", "10.1.2.3", "\"GET /healthz HTTP/1.1\"", "Vulnerability_Scanning", "-", "", "access.log");
  add("[11/Oct/2026:02:30:00 -0700]", "192.0.2.7", "\"HEAD /x HTTP/1.0\"", "Buffer_Overflow_Attempt", "101",
      "101 Switching Protocols", "access.log");
  return t;
}

}  // namespace tervane::test
