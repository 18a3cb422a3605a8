#include "signatures/SignatureSets.h"

#include <algorithm>

#include "engine/FieldToolkit.h"
#include "signatures/DataFile.h"
#include "signatures/ExpressionSet.h"

namespace tervane {

namespace {

// Calls take(lines) for each entry's lines, in table order.
template <size_t N, typename Take>
void ForEachEntry(const std::string& path, const ContainerKeys& keys, const std::string& key,
                  const std::array<std::string_view, N>& entries, Take take) {
  TDataFile container(path, keys.defaultKey);
  container.SetKey(key);
  LineList lines;
  for (std::string_view entry : entries) {
    container.ReadEntryLines(entry, kEntrySecondName, lines);
    take(lines);
  }
}

template <size_t N>
bool Lists(const std::array<std::string_view, N>& entries, std::string_view name) {
  return std::find(entries.begin(), entries.end(), name) != entries.end();
}

}  // namespace

bool ScanReadsEntry(std::string_view containerName, std::string_view entry) {
  if (containerName == kPatternContainerName)
    return Lists(kPatternEntries, entry) || entry == kExpressionEntry;
  if (containerName == kKnownContainerName)
    return Lists(kKnownPathEntries, entry) || entry == kStatusTextsEntry;
  return false;
}

void LoadPatternSignatures(const std::string& programDir, const ContainerKeys& keys, LineList& patterns) {
  ForEachEntry(programDir + kPatternContainerName, keys, keys.pattern, kPatternEntries,
               [&](const LineList& lines) { patterns.AddAll(lines); });
  for (std::string_view line : kBuiltInPatternLines) patterns.Add(std::string(line));
}

void LoadKnownPathSignatures(const std::string& programDir, const ContainerKeys& keys, PathSet& paths) {
  ForEachEntry(programDir + kKnownContainerName, keys, keys.known, kKnownPathEntries,
               [&](const LineList& lines) {
                 for (const std::string& line : lines.Lines())
                   if (ExtractFieldView(line, ' ', 3) != "*") paths.Insert(ExtractFieldView(line, ' ', 1));
               });
}

void ReadStatusTexts(const std::string& programDir, const ContainerKeys& keys, LineList& statusTexts) {
  TDataFile container(programDir + kKnownContainerName, keys.defaultKey);
  container.SetKey(keys.known);
  container.ReadEntryLines(kStatusTextsEntry, kEntrySecondName, statusTexts);
}

}  // namespace tervane
