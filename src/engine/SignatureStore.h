// Where a scan takes its signature sets from: the shipped containers
// (signatures/ContainerStore.h), or a test's own lists.
#pragma once

#include "engine/PathSet.h"
#include "engine/Text.h"

namespace tervane {

class SignatureStore {
 public:
  virtual ~SignatureStore() = default;
  // Appends the "pattern description" lines, in the order they are tried,
  // ending with the two built-in lines.
  virtual void LoadPatterns(LineList& patterns) = 0;
  // Inserts the known vulnerable paths.
  virtual void LoadKnownPaths(PathSet& paths) = 0;
  // Replaces the lines by the status texts (code=text).
  virtual void ReadStatusTexts(LineList& statusTexts) = 0;
  // Replaces the lines by the expression rules of the deep checks
  // ("EXPRESSION DESCRIPTION"); none unless the store has them.
  virtual void LoadExpressionRules(LineList& rules) { rules.Clear(); }
};

}  // namespace tervane
