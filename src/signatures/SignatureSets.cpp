#include "signatures/SignatureSets.h"

#include "engine/FieldToolkit.h"
#include "signatures/DataFile.h"

namespace tervane {

namespace {

// Appends the lines of each entry, in order, to target (through loadBuffer);
// the reader is released on every way out.
template <size_t N>
void AppendEntries(const std::string& path, const ContainerKeys& keys, const std::string& key,
                   const std::array<std::string_view, N>& entries, LineList& loadBuffer, LineList& target) {
  TDataFile container(path, keys.defaultKey);
  container.SetKey(key);
  for (std::string_view entry : entries) {
    container.ReadEntryLines(entry, kEntrySecondName, loadBuffer);
    target.AddAll(loadBuffer);
  }
}

}  // namespace

void LoadHSClick(const std::string& programDir, const ContainerKeys& keys, LineList& loadBuffer,
                 LineList& patternSignatures) {
  AppendEntries(programDir + kPatternContainerName, keys, keys.pattern, kPatternEntries, loadBuffer,
                patternSignatures);
  for (std::string_view line : kBuiltInPatternLines) patternSignatures.Add(std::string(line));
}

void LoadDBClick(const std::string& programDir, const ContainerKeys& keys, LineList& loadBuffer,
                 LineList& knownPaths) {
  AppendEntries(programDir + kKnownContainerName, keys, keys.known, kKnownPathEntries, loadBuffer, knownPaths);
  loadBuffer.Clear();
  loadBuffer.AddAll(knownPaths);
  knownPaths.Clear();
  for (const std::string& line : loadBuffer.Lines()) {
    if (ExtractFieldView(line, ' ', 3) == "*") continue;
    knownPaths.Add(HexEncode(ExtractFieldView(line, ' ', 1)) + "=1");
  }
}

void ReadStatusTexts(const std::string& programDir, const ContainerKeys& keys, LineList& statusTexts) {
  TDataFile container(programDir + kKnownContainerName, keys.defaultKey);
  container.SetKey(keys.known);
  container.ReadEntryLines(kStatusTextsEntry, kEntrySecondName, statusTexts);
}

}  // namespace tervane
