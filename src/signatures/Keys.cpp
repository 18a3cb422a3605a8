#include "signatures/Keys.h"

#include "engine/Text.h"

namespace tervane {

namespace {

struct KeySlot {
  const char* name;
  size_t length;
  std::string ContainerKeys::*field;
};

constexpr KeySlot kSlots[] = {
    {"known", kContainerKeyLength, &ContainerKeys::known},
    {"pattern", kContainerKeyLength, &ContainerKeys::pattern},
    {"default", kDefaultKeyLength, &ContainerKeys::defaultKey},
};

bool IsPrintableAscii(const std::string& text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

ContainerKeys ParseContainerKeys(const std::string& bytes, const std::string& path) {
  auto fail = [&](const std::string& what) { return Error(path + ": " + what); };
  ContainerKeys keys;
  bool seen[std::size(kSlots)] = {};
  const std::vector<std::string> lines = SplitLines(bytes);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    size_t eq = line.find('=');
    if (eq == std::string::npos) throw fail(where + "expected name=value");
    const std::string name = LowerCase(line.substr(0, eq));
    const std::string value = line.substr(eq + 1);
    size_t slot = 0;
    while (slot < std::size(kSlots) && name != kSlots[slot].name) ++slot;
    if (slot == std::size(kSlots)) throw fail(where + "unknown key '" + line.substr(0, eq) + "'");
    const KeySlot& s = kSlots[slot];
    if (seen[slot]) throw fail(where + "the key " + s.name + "= is given twice");
    if (value.size() != s.length || !IsPrintableAscii(value))
      throw fail(where + "the key " + s.name + "= must be " + std::to_string(s.length) +
                 " printable ASCII characters (found " + std::to_string(value.size()) + " characters" +
                 (IsPrintableAscii(value) ? "" : ", not all printable") + ")");
    keys.*s.field = value;
    seen[slot] = true;
  }
  for (size_t slot = 0; slot < std::size(kSlots); ++slot)
    if (!seen[slot])
      throw fail("the key " + std::string(kSlots[slot].name) + "= is missing (" +
                 std::to_string(kSlots[slot].length) + " printable ASCII characters)");
  return keys;
}

ContainerKeys LoadContainerKeys(const std::string& programDir) {
  const std::string path = programDir + kKeysFileName;
  return ParseContainerKeys(ReadWholeFile(path), path);
}

}  // namespace tervane
