// The signature sets of a scan, read from the containers beside the program.
#pragma once

#include <string>

#include "engine/SignatureStore.h"

namespace tervane {

// Reads "Keys.cfg", "Vorlish.dat" and "Sigvault.dat" in programDir (ending
// in "/") each time a scan asks, so that edited files take effect at the
// next Start. Errors: those of LoadContainerKeys and of the loaders.
class ContainerSignatureStore : public SignatureStore {
 public:
  explicit ContainerSignatureStore(std::string programDir) : programDir_(std::move(programDir)) {}

  void LoadPatterns(LineList& patterns) override;
  void LoadKnownPaths(PathSet& paths) override;
  void ReadStatusTexts(LineList& statusTexts) override;
  void LoadExpressionRules(LineList& rules) override;

 private:
  std::string programDir_;
};

}  // namespace tervane
