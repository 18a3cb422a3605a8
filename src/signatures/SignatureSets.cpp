#include "signatures/SignatureSets.h"

#include "engine/FieldToolkit.h"
#include "signatures/DataFile.h"

namespace tervane {

void LoadHSClick(const std::string& programDir, const ContainerKeys& keys, LineList& loadBuffer,
                 LineList& patternSignatures) {
  TDataFile container(programDir + kPatternContainerName, keys.defaultKey);
  container.SetKey(keys.pattern);
  for (std::string_view entry : kPatternEntries) {
    container.ReadEntryLines(entry, kEntrySecondName, loadBuffer);
    patternSignatures.AddAll(loadBuffer);
  }
  for (std::string_view line : kBuiltInPatternLines) patternSignatures.Add(std::string(line));
}

void LoadDBClick(const std::string& programDir, const ContainerKeys& keys, LineList& loadBuffer,
                 LineList& knownPaths) {
  {
    TDataFile container(programDir + kKnownContainerName, keys.defaultKey);
    container.SetKey(keys.known);
    for (std::string_view entry : kKnownPathEntries) {
      container.ReadEntryLines(entry, kEntrySecondName, loadBuffer);
      knownPaths.AddAll(loadBuffer);
    }
  }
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
