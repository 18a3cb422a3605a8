/*
 * Reads the executable's link into a growing buffer and cuts the path after its last slash.
 */
#include "engine/ProgramFolder.h"

#include <unistd.h>

#include "engine/Text.h"

namespace tervane {

std::string ProgramFolder() {
  std::string buffer(4096, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) throw Error("Cannot find the program folder: /proc/self/exe cannot be read");
    // readlink truncates silently, so a completely filled buffer means retrying with twice the
    // size.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return buffer.substr(0, buffer.rfind('/') + 1);
}

}  // namespace tervane
