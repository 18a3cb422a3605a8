/*
 * Each method loads the keys anew and passes them with the folder to the matching loader; nothing
 * is cached between calls, so the methods can be called in any order.
 */
#include "signatures/ContainerStore.h"

#include "signatures/ExpressionSet.h"
#include "signatures/Keys.h"
#include "signatures/SignatureSets.h"

namespace tervane {

void ContainerSignatureStore::LoadPatterns(LineList& patterns) {
  LoadPatternSignatures(programDir_, LoadContainerKeys(programDir_), patterns);
}

void ContainerSignatureStore::LoadKnownPaths(PathSet& paths) {
  LoadKnownPathSignatures(programDir_, LoadContainerKeys(programDir_), paths);
}

void ContainerSignatureStore::ReadStatusTexts(LineList& statusTexts) {
  // The qualifier is needed: the member of the same name would hide the free function.
  tervane::ReadStatusTexts(programDir_, LoadContainerKeys(programDir_), statusTexts);
}

void ContainerSignatureStore::LoadExpressionRules(LineList& rules) {
  LoadExpressionLines(programDir_, LoadContainerKeys(programDir_), rules);
}

}  // namespace tervane
