// Test support: a temporary program folder with its own Keys.cfg,
// Defdoc.cfg, signature containers and Conf profiles.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tervane::test {

struct ProgramFolderContent {
  std::string defdoc = "index.html\n";
  // entry name -> lines, packed into the containers with second name "ce".
  std::map<std::string, std::vector<std::string>> known = {
      {"Cgisys.txt", {"/cgi-bin/phf cgi", "/cgi-bin/test-cgi cgi"}},
      {"codref.txt", {"200=200 OK", "404=404 Not Found"}}};
  std::map<std::string, std::vector<std::string>> patterns = {
      {"common1.txt", {"union+select SQL_Injection_Attempt", "../ Directory_Traversal_Attempt"}}};
  std::map<std::string, std::string> profiles = {
      {"Vhost", "date=5\ntime=6\nip=2\nmethod=7\nrequest=8\nversion=9\nstatus=10\n"}};
};

class ProgramFolder : public TempDir {
 public:
  explicit ProgramFolder(const ProgramFolderContent& content = {});
  static constexpr const char* kKnownKey = "0123456789abcdef";
  static constexpr const char* kPatternKey = "fedcba9876543210";
};

}  // namespace tervane::test
