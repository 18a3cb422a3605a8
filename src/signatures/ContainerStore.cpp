#include "signatures/ContainerStore.h"

#include "signatures/ExpressionSet.h"
#include "signatures/Keys.h"
#include "signatures/SignatureSets.h"

namespace tervane {

void ContainerSignatureStore::LoadPatterns(LineList& loadBuffer, LineList& patternSignatures) {
  LoadHSClick(programDir_, LoadContainerKeys(programDir_), loadBuffer, patternSignatures);
}

void ContainerSignatureStore::LoadKnownPaths(LineList& loadBuffer, LineList& knownPaths) {
  LoadDBClick(programDir_, LoadContainerKeys(programDir_), loadBuffer, knownPaths);
}

void ContainerSignatureStore::ReadStatusTexts(LineList& statusTexts) {
  tervane::ReadStatusTexts(programDir_, LoadContainerKeys(programDir_), statusTexts);
}

void ContainerSignatureStore::LoadExpressionRules(LineList& rules) {
  LoadExpressionLines(programDir_, LoadContainerKeys(programDir_), rules);
}

}  // namespace tervane
