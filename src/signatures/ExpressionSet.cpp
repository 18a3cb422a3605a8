#include "signatures/ExpressionSet.h"

#include "signatures/DataFile.h"
#include "signatures/SignatureSets.h"

namespace tervane {

void LoadExpressionLines(const std::string& programDir, const ContainerKeys& keys, LineList& rules) {
  TDataFile container(programDir + kPatternContainerName, keys.defaultKey);
  container.SetKey(keys.pattern);
  container.ReadEntryLines(kExpressionEntry, kEntrySecondName, rules);
}

}  // namespace tervane
